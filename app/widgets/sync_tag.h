// The "↻ Synced" pill beside every setting that is the same on all the person's devices; its
// tooltip says what that means. Its colours are set at construction and by restyle(), which
// owners call after a theme change.
#pragma once

#include <QLabel>

namespace sync_tag {
extern const QString TEXT;
extern const QString TOOLTIP;
}  // namespace sync_tag

class SyncTag : public QLabel {
  Q_OBJECT
 public:
  explicit SyncTag(QWidget* parent = nullptr);
  void restyle();
};
