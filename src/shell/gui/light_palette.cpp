/*
 * Builds one fixed palette from a table of roles, then gives every role the table left unset the
 * highlight blue in all groups. use_light_palette hands that palette to a window. set_note_look
 * starts from a widget's own palette and changes only its text colours and font pixel size.
 */
#include "shell/gui/light_palette.h"

#include <QColor>
#include <QFont>
#include <QWidget>

namespace shell {

namespace {

// One role's colours: `normal` serves the active and inactive groups, `disabled` the disabled
// group.
struct RoleColours {
  QPalette::ColorRole role;
  QColor normal;
  QColor disabled;
};

}  // namespace

QPalette light_palette() {
  const QColor text(0x00, 0x00, 0x00);
  const QColor face(0xEF, 0xEF, 0xEF);
  const QColor greyed(0xBE, 0xBE, 0xBE);
  // Disabled window, button and plain text share the grey BE BE BE. Base turns to the face colour
  // when disabled, so a disabled input box blends into the window.
  const RoleColours colours[] = {
      {QPalette::WindowText, text, greyed},
      {QPalette::Button, face, face},
      {QPalette::Light, QColor(0xFF, 0xFF, 0xFF), QColor(0xFF, 0xFF, 0xFF)},
      {QPalette::Midlight, QColor(0xCA, 0xCA, 0xCA), QColor(0xCA, 0xCA, 0xCA)},
      {QPalette::Dark, QColor(0x9F, 0x9F, 0x9F), QColor(0xBE, 0xBE, 0xBE)},
      {QPalette::Mid, QColor(0xB8, 0xB8, 0xB8), QColor(0xB8, 0xB8, 0xB8)},
      {QPalette::Text, text, greyed},
      {QPalette::BrightText, QColor(0xFF, 0xFF, 0xFF), QColor(0xFF, 0xFF, 0xFF)},
      {QPalette::ButtonText, text, greyed},
      {QPalette::Base, QColor(0xFF, 0xFF, 0xFF), face},
      {QPalette::Window, face, face},
      {QPalette::Shadow, QColor(0x76, 0x76, 0x76), QColor(0xB1, 0xB1, 0xB1)},
      {QPalette::Highlight, QColor(0x30, 0x8C, 0xC6), QColor(0x91, 0x91, 0x91)},
      {QPalette::HighlightedText, QColor(0xFF, 0xFF, 0xFF), QColor(0xFF, 0xFF, 0xFF)},
      {QPalette::Link, QColor(0x00, 0x00, 0xFF), QColor(0x00, 0x00, 0xFF)},
      {QPalette::LinkVisited, QColor(0xFF, 0x00, 0xFF), QColor(0xFF, 0x00, 0xFF)},
      {QPalette::AlternateBase, QColor(0xF7, 0xF7, 0xF7), QColor(0xF7, 0xF7, 0xF7)},
      {QPalette::NoRole, text, greyed},
      {QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xDC), QColor(0xFF, 0xFF, 0xDC)},
      {QPalette::ToolTipText, text, text},
      {QPalette::PlaceholderText, QColor(0x00, 0x00, 0x00, 0x80), QColor(0x00, 0x00, 0x00, 0x80)},
  };
  QPalette palette;
  for (const RoleColours& colour : colours) {
    palette.setColor(QPalette::Active, colour.role, colour.normal);
    // Inactive copies Active, so a window keeps its colours while another window has focus.
    palette.setColor(QPalette::Inactive, colour.role, colour.normal);
    palette.setColor(QPalette::Disabled, colour.role, colour.disabled);
  }
  // A Qt newer than this list (an accent colour) still gets no role from the desktop.
  for (int role = 0; role < QPalette::NColorRoles; ++role) {
    // Every role index below NColorRoles that the table does not name gets the highlight blue in
    // all three groups, so no role is left unset.
    const auto named = static_cast<QPalette::ColorRole>(role);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
      if (!palette.isBrushSet(group, named)) palette.setColor(group, named, QColor(0x30, 0x8C, 0xC6));
    }
  }
  return palette;
}

void use_light_palette(QWidget* window) { window->setPalette(light_palette()); }

void set_note_look(QWidget* note, const QColor& colour, int pixel_size) {
  QPalette palette = note->palette();
  // Every group gets the colour, so a disabled note keeps it.
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::WindowText, colour);
    palette.setColor(group, QPalette::Text, colour);
  }
  note->setPalette(palette);
  QFont font = note->font();
  font.setPixelSize(pixel_size);
  note->setFont(font);
}

}  // namespace shell
