/*
 * Loads Markdown, then gives its links the caller's colour in two passes: one gathers their
 * positions, the next merges the colour over them.
 */
#include "widgets/markdown_view.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <utility>
#include <vector>

namespace markdown_view {

void set_markdown(QTextBrowser* view, const QString& text, const QColor& link) {
  view->setMarkdown(text);
  QTextDocument* doc = view->document();
  // Collected first: merging a format while walking joins fragments under the iterator.
  std::vector<std::pair<int, int>> anchors;
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (fragment.isValid() && fragment.charFormat().isAnchor()) anchors.emplace_back(fragment.position(), fragment.length());
    }
  QTextCharFormat coloured;
  coloured.setForeground(link);
  for (const auto& [position, length] : anchors) {
    // Setting the position twice selects the link: one at 10 of length 4 selects 10 to 14. The
    // merge changes the foreground alone, so bold or underline stays and the positions gathered
    // for later links still hold.
    QTextCursor cursor(doc);
    cursor.setPosition(position);
    cursor.setPosition(position + length, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(coloured);
  }
  view->verticalScrollBar()->setValue(0);
}

}  // namespace markdown_view
