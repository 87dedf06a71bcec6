// Markdown shown in a text browser with its links in a colour of the caller's: the importer
// colours links from the application's palette, which is dark blue on the app's dark panels.
#pragma once

#include <QColor>
#include <QString>

class QTextBrowser;

namespace markdown_view {

// Loads `text` into `view`, recolours every link to `link` and scrolls to the top.
void set_markdown(QTextBrowser* view, const QString& text, const QColor& link);

}  // namespace markdown_view
