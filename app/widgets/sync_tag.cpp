/*
 * Builds a label whose text, tooltip and accessible name are set once, while its colour is read
 * from the current theme at each restyle().
 */
#include "widgets/sync_tag.h"

#include "look/theme.h"
#include "widgets/style_sheet.h"

namespace sync_tag {
const QString TEXT = QStringLiteral("\u21BB Synced");
const QString TOOLTIP = QStringLiteral("Synced: the same on all your devices signed in to this account.");
}  // namespace sync_tag

SyncTag::SyncTag(QWidget* parent) : QLabel(sync_tag::TEXT, parent) {
  // The selector in restyle() matches this name; change both together or the style no longer
  // applies.
  setObjectName(QStringLiteral("syncTag"));
  setTextFormat(Qt::PlainText);
  setToolTip(sync_tag::TOOLTIP);
  setAccessibleName(sync_tag::TOOLTIP);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  restyle();
}

void SyncTag::restyle() {
  // A stored colour text enters a style sheet only as a colour name.
  const QString a = QColor(theme::current_tokens().accent).name();
  // arg() fills both %1 places, so text and border share the accent.
  widgets::set_style_sheet(this, QStringLiteral("QLabel#syncTag { color: %1; background: transparent; border: 1px solid %1; "
                               "border-radius: 7px; padding: 0px 6px; font-size: 10px; font-weight: 600; }")
                    .arg(a));
}
