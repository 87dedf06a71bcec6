// The sheet's General page: the app block (icon, name, version, What's new and the update check,
// or the line that this copy checks for none), then Help, Your data and Your settings. Every
// button asks the window for something; the page itself changes nothing.
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <compare>
#include <map>

#include "dialogs/settings/settings_dialog.h"
#include "look/png_image.h"
#include "shell/guarded_connect.h"
#include "system/identity.h"
#include "system/paths.h"
#include "system/prefs.h"
#include "system/shortcuts.h"
#include "updates/release_config.h"
#include "updates/update_info.h"
#include "widgets/press_cooldown.h"
#include "widgets/settings/help_video.h"
#include "widgets/settings/key_recorder.h"

namespace settings_dialog {

namespace {

constexpr int ICON_SIDE = 52;

QString q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

QPushButton* pointing(QPushButton* button) {
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

// The icon scaled to `side` pixels, kept for the run: decoding the 1024 px artwork costs about
// 20 ms, so only the first sheet pays it. Keyed by the file's size and time as well, so a file
// replaced under the same name is read again. A null image when the file does not load.
QImage scaled_icon(const std::filesystem::path& path, int side) {
  struct Key {
    std::string path;
    qint64 bytes;
    qint64 modified;
    int side;
    auto operator<=>(const Key&) const = default;
  };
  static std::map<Key, QImage> kept;
  const QFileInfo file(QFile::decodeName(path.c_str()));
  if (!file.isFile()) return {};
  const Key key{path.string(), file.size(), file.lastModified().toMSecsSinceEpoch(), side};
  if (const auto it = kept.find(key); it != kept.end()) return it->second;
  const QImage image = png_image::read(file.filePath());
  if (image.isNull()) return {};
  const QImage scaled = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  return kept.emplace(key, scaled).first->second;
}

QLabel* plain_label(const QString& text, const QString& name) {
  auto* label = new QLabel(text);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace

QString SettingsDialog::no_updates_text(const QString& page) {
  const QString line = QStringLiteral(u"This copy doesn\u2019t check for updates.");
  if (page.isEmpty()) return line;
  return line + QStringLiteral(" New versions: ") + page;
}

QLabel* SettingsDialog::_app_icon(const std::filesystem::path& path, qreal ratio) {
  auto* icon = new QLabel();
  icon->setFixedSize(ICON_SIDE, ICON_SIDE);
  if (ratio <= 0) ratio = 1.0;
  const QImage image = scaled_icon(path, static_cast<int>(ICON_SIDE * ratio));
  if (image.isNull()) return icon;
  QPixmap pixmap = QPixmap::fromImage(image);
  pixmap.setDevicePixelRatio(ratio);
  icon->setPixmap(pixmap);
  return icon;
}

QWidget* SettingsDialog::_build_general() {
  auto [page, layout] = _page();
  // Every button but the video's asks the window through one of the sheet's signals.
  auto action = [this](const QString& text, void (SettingsDialogBase::*signal)()) {
    QPushButton* button = pointing(new QPushButton(text));
    guarded::guarded_connect(button, &QPushButton::clicked, this, [this, signal] { (this->*signal)(); });
    return button;
  };

  QFrame* block = _group_frame();
  auto* block_row = new QHBoxLayout(block);
  block_row->setContentsMargins(16, 14, 16, 14);
  block_row->setSpacing(14);
  block_row->addWidget(_app_icon(paths::resource_path("icon.png"), devicePixelRatioF()), 0, Qt::AlignVCenter);
  auto* names = new QVBoxLayout();
  names->setSpacing(1);
  names->addWidget(plain_label(q(identity::APP_NAME), QStringLiteral("settingsAppName")));
  version_label = plain_label(QStringLiteral("Version ") + q(identity::VERSION), QStringLiteral("settingsNote"));
  names->addWidget(version_label);
  // A copy without a feed has no check to offer: one line says so in place of the button.
  const bool checks = updates::has_update_feed();
  if (!checks) {
    no_updates_label = plain_label(no_updates_text(q(updates::download_page())), QStringLiteral("settingsNote"));
    no_updates_label->setWordWrap(true);
    // The address can be copied from the line.
    no_updates_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    names->addWidget(no_updates_label);
  }
  block_row->addLayout(names, 1);
  notes_button = pointing(new QPushButton(QStringLiteral(u"What\u2019s new")));
  guarded::guarded_connect(notes_button, &QPushButton::clicked, this, [this] { show_release_notes(); });
  block_row->addWidget(notes_button, 0, Qt::AlignVCenter);
  if (checks) {
    updates_button = pointing(new QPushButton(QStringLiteral("Check for updates")));
    guarded::guarded_connect(updates_button, &QPushButton::clicked, this, [this] { _check_updates(); });
    block_row->addWidget(updates_button, 0, Qt::AlignVCenter);
  }
  layout->addWidget(block);
  layout->addSpacing(8);

  QMap<QString, QString> taken;
  for (const auto& [keys, command] : _taken_keys) taken.insert(q(keys), q(command));
  search_keys_edit = new KeyRecorder(q(_search_shortcut), q(prefs::search_shortcut_default()), taken);
  guarded::guarded_connect(search_keys_edit, &KeyRecorder::changed, this,
                           [this](const QString& keys) { _on_search_keys(keys); });
  shortcuts_button = action(QStringLiteral("Show"), &SettingsDialogBase::shortcuts_requested);
  std::vector<QWidget*> help_rows = {
      _row(QStringLiteral("Search"), search_keys_edit),
      _row(QStringLiteral("Keyboard shortcuts"), shortcuts_button, {.subtitle = shortcuts::sheet_keys_text()})};
  // The video lies on the product's site: a build that names none has no video to offer.
  if (!help_video::video_url().isEmpty()) {
    // The video opens over the sheet; its button keeps the plain arrow.
    help_video_button = new QPushButton(QStringLiteral("Watch"));
    guarded::guarded_connect(help_video_button, &QPushButton::clicked, this,
                             [this] { help_video::show_help_video(this); });
    help_rows.push_back(_row(QStringLiteral("Add your Canvas calendar"), help_video_button));
  }
  setup_again_button = action(QStringLiteral("Start"), &SettingsDialogBase::onboarding_requested);
  help_rows.push_back(_row(QStringLiteral("Set up Orvane again"), setup_again_button));
  layout->addWidget(_caption(QStringLiteral("Help")));
  layout->addWidget(_group(help_rows));

  const QString export_text = QStringLiteral(u"Export\u2026");
  const QString import_text = QStringLiteral(u"Import\u2026");
  export_button = action(export_text, &SettingsDialogBase::export_backup_requested);
  export_readable_button = action(export_text, &SettingsDialogBase::export_readable_requested);
  import_button = action(import_text, &SettingsDialogBase::import_backup_requested);
  reveal_button = action(QStringLiteral("Show"), &SettingsDialogBase::reveal_data_requested);
  layout->addSpacing(8);
  layout->addWidget(_caption(QStringLiteral("Your data")));
  layout->addWidget(_group({_row(QStringLiteral("Export backup"), export_button),
                            _row(QStringLiteral("Export readable list"), export_readable_button),
                            _row(QStringLiteral("Import backup"), import_button),
                            _row(QStringLiteral("Data folder"), reveal_button)}));

  export_settings_button = action(export_text, &SettingsDialogBase::export_settings_requested);
  import_settings_button = action(import_text, &SettingsDialogBase::import_settings_requested);
  layout->addSpacing(8);
  layout->addWidget(_caption(QStringLiteral("Your settings")));
  layout->addWidget(_group({_row(QStringLiteral("Export settings"), export_settings_button),
                            _row(QStringLiteral("Import settings"), import_settings_button)}));
  layout->addStretch(1);
  return page;
}

void SettingsDialog::_check_updates() {
  press_cooldown::_press(QStringLiteral("updates"));
  emit check_updates_requested();
  _refresh_cooldowns();
}

}  // namespace settings_dialog
