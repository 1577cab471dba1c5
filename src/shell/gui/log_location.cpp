/*
 * Builds the footer label with a fixed place and note look. When a log path exists, the label gets
 * rich text whose link points at the log's folder, with the path shortened to fit beside the
 * caption.
 */
#include "shell/gui/log_location.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QUrl>

#include "shell/gui/light_palette.h"
#include "shell/program_log.h"

namespace shell {

QLabel* make_log_location_line(QWidget* parent, const QRect& place) {
  auto* line = new QLabel(parent);
  line->setObjectName(QStringLiteral("log_location"));
  line->setGeometry(place);
  set_note_look(line, QColor(100, 112, 128), 11);
  const QString path = QDir::toNativeSeparators(QString::fromStdString(program_log_path()));
  if (path.isEmpty()) {
    line->hide();
    return line;
  }
  const QString caption = QStringLiteral("运行日志：");
  const QFontMetrics metrics(line->font());
  // The path's room is the place's width less the caption's, measured in the 11 px note font set
  // above; e.g. 300 px less a 60 px caption leaves 240 px.
  const int room = place.width() - metrics.horizontalAdvance(caption);
  const QString shown = metrics.elidedText(path, Qt::ElideMiddle, room);
  const QUrl folder = QUrl::fromLocalFile(QFileInfo(QString::fromStdString(program_log_path())).absolutePath());
  line->setText(QStringLiteral("%1<a href=\"%2\" style=\"color: rgb(100, 112, 128);\">%3</a>")
                    .arg(caption, folder.toString(QUrl::FullyEncoded).toHtmlEscaped(), shown.toHtmlEscaped()));
  line->setTextFormat(Qt::RichText);
  line->setOpenExternalLinks(true);
  line->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  line->setToolTip(path);
  line->setAccessibleName(caption + path);
  return line;
}

}  // namespace shell
