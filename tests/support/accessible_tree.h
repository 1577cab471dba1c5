// What a screen reader finds in a window: every object of its accessibility tree, through
// Qt's accessibility interface, and the ones that a reader would have to announce without
// a name.
#pragma once

#include <QAccessible>
#include <QAccessibleInterface>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace testsupport {

// Roles of the objects a reader stops at and says.
inline bool is_control_role(QAccessible::Role role) {
  switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::List:
    case QAccessible::ListItem:
    case QAccessible::PageTab:
    case QAccessible::StatusBar:
    case QAccessible::Graphic:
    case QAccessible::Link:
      return true;
    default:
      return false;
  }
}

// "objectName (role)" of every control shown in `window` (skipping what is marked as not
// for readers) whose name is empty.
inline QStringList unnamed_controls(QWidget* window) {
  QStringList unnamed;
  const auto walk = [&](const auto& self, QAccessibleInterface* node) -> void {
    if (node == nullptr || !node->isValid()) return;
    const QAccessible::State state = node->state();
    if (state.invisible) return;
    if (is_control_role(node->role()) && node->text(QAccessible::Name).trimmed().isEmpty()) {
      const QObject* object = node->object();
      unnamed << QStringLiteral("%1 (role %2)")
                     .arg(object != nullptr ? object->objectName() : QStringLiteral("?"))
                     .arg(static_cast<int>(node->role()));
    }
    for (int i = 0; i < node->childCount(); ++i) self(self, node->child(i));
  };
  walk(walk, QAccessible::queryAccessibleInterface(window));
  return unnamed;
}

// The name a reader says for `widget`.
inline QString spoken_name(QWidget* widget) {
  QAccessibleInterface* node = QAccessible::queryAccessibleInterface(widget);
  return node == nullptr ? QString() : node->text(QAccessible::Name);
}

}  // namespace testsupport
