// The composer's other choices and its one output: the Effort popup, the list menu, the project
// switch, and the submit that hands on one TaskValues record and then flashes.
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "look/anim.h"
#include "look/theme.h"
#include "shell/guarded_connect.h"
#include "views/tasks/task_composer.h"
#include "widgets/controls.h"
#include "widgets/forms/time_field.h"
#include "widgets/popup_chrome.h"
#include "widgets/popup_menu.h"

using guarded::guarded_connect;

// ---- Effort ---------------------------------------------------------------------------------

std::pair<QMenu*, TimeField*> TaskComposer::_minutes_popup() {
  fields::WidgetMenu* menu = _framed_menu();

  auto* panel = new QFrame;
  panel->setObjectName(QStringLiteral("OpaquePopup"));
  panel->setAttribute(Qt::WA_StyledBackground);
  panel->setAutoFillBackground(false);
  auto* box = new QVBoxLayout(panel);
  box->setContentsMargins(14, 14, 14, 14);
  box->setSpacing(10);

  auto* heading = new QLabel(QStringLiteral("Effort"));
  heading->setTextFormat(Qt::PlainText);
  heading->setStyleSheet(QStringLiteral("color: ") + theme::colors().TEXT +
                         QStringLiteral("; font-weight: 700; font-size: 14px;"));
  box->addWidget(heading);
  auto* hint = new QLabel(QStringLiteral("Use \u2212 and +, or type a length like 1h 30m"));
  hint->setTextFormat(Qt::PlainText);
  hint->setStyleSheet(QStringLiteral("color: ") + theme::colors().TEXT_MUTED + QStringLiteral("; font-size: 12px;"));
  box->addWidget(hint);

  auto* field = new TimeField(minutes_, QStringLiteral("Effort"));
  guarded_connect(field, &TimeField::valueChanged, this, [this](int value) { _set_minutes(value); });
  box->addWidget(field);

  auto* presets = new QHBoxLayout;
  presets->setSpacing(6);
  for (const auto& [preset, label] : MINUTE_PRESETS) {
    auto* chip = new ChipButton(QString::fromLatin1(label), nullptr, 32);
    chip->setMinimumWidth(48);
    chip->setChecked(preset == minutes_);
    guarded_connect(chip, &QAbstractButton::clicked, this,
                    [this, value = preset, menu] { _choose_minutes(value, menu); });
    QObject::connect(field, &TimeField::valueChanged, chip,
                     [chip, value = preset](int v) { chip->setChecked(v == value); });
    presets->addWidget(chip);
  }
  box->addLayout(presets);

  auto* done = new QPushButton(QStringLiteral("Done"));
  done->setObjectName(QStringLiteral("primary"));
  done->setMinimumHeight(40);
  QObject::connect(done, &QAbstractButton::clicked, menu, &QMenu::close);
  box->addWidget(done);

  panel->setStyleSheet(composer::_popup_chrome());
  fields::hold_in(menu, panel);

  // The keyboard in the length once the popup shows, so a length can be typed at once; Return
  // there takes the length and leaves the popup open.
  menu->set_first_stop(field->edit());
  return {menu, field};
}

void TaskComposer::_pick_minutes() {
  _ensure_sheet();
  if (!_run_menu(_minutes_popup().first, minutes_btn_)) return;
  _refresh_chips();  // every change already showed; this undoes the click's flip when none came
}

void TaskComposer::_set_minutes(int value) {
  minutes_ = value;
  _refresh_chips();
}

void TaskComposer::_choose_minutes(int value, QMenu* menu) {
  minutes_ = value;
  _refresh_chips();
  menu->close();
}

// ---- List and project -----------------------------------------------------------------------

QMenu* TaskComposer::_list_menu() {
  QMenu* menu = _opaque_menu();
  for (const views::Genre& genre : genres_) {
    // A name from another device must not turn into a mnemonic: "R&D" reads "R&D".
    QString name = QString::fromStdString(genre.name);
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    QAction* action = menu->addAction(name);
    action->setData(QString::fromStdString(genre.id));
  }
  return menu;
}

void TaskComposer::_pick_list() {
  _ensure_sheet();
  if (genres_.empty()) return;
  QVariant chosen;
  if (!_run_menu(_list_menu(), list_btn_, &chosen)) return;
  const QString id = chosen.toString();
  if (!id.isEmpty()) genre_id_ = id.toStdString();
  _refresh_chips();
}

void TaskComposer::_toggle_project() {
  _ensure_sheet();
  as_project_ = project_btn_->isChecked();
  _refresh_chips();
}

// ---- Submit ---------------------------------------------------------------------------------

void TaskComposer::_flash() {
  anim::VariantOptions options;
  options.parent = this;
  options.previous = flash_anim_.data();
  flash_level_ = 1.0;  // full strength at once, before the first frame
  update();
  flash_anim_ = anim::animate_variant(
      1.0, 0.0, FLASH_MS,
      [this](double v) {
        flash_level_ = v;
        update();
      },
      options);
}

void TaskComposer::_submit() {
  const QString title = title_->text().trimmed();
  if (title.isEmpty() || !genre_id_ || genre_id_->empty()) return;

  views::TaskValues values;
  values.title = title.toStdString();
  values.description = details_->text().trimmed().toStdString();
  values.minutes = minutes_;
  values.genre_id = *genre_id_;
  values.due_at.emplace(due_);  // local_at gave it its own day's offset
  values.is_project = as_project_;

  // Receivers run now, before anything is cleared; one may take the composer away, refuse a
  // task it could not store, or give the task back when it was not added (a project whose
  // planning was cancelled). Either way everything stays as typed.
  const QPointer<TaskComposer> self(this);
  given_back_ = false;
  const bool stored = offer(values);
  if (!self || !stored || given_back_) return;

  _flash();
  _empty_fields();
  as_project_ = false;
  _refresh_chips();
  title_->setFocus();
}

void TaskComposer::_empty_fields() {
  // setText, not clear(): the fields keep no undo step of their own emptying.
  title_->setText(QString());
  details_->setText(QString());
}

void TaskComposer::give_back(const views::TaskValues& values) {
  _ensure_sheet();
  given_back_ = true;
  title_->setText(QString::fromStdString(values.title.value_or("")));
  details_->setText(QString::fromStdString(values.description.value_or("")));
  if (values.minutes) minutes_ = *values.minutes;
  if (values.genre_id && !values.genre_id->empty()) genre_id_ = values.genre_id;
  if (values.due_at) due_ = *values.due_at;
  as_project_ = values.is_project.value_or(false);
  expand();  // opens a closed form; an open one only takes the keyboard into the title
  _refresh_chips();
}
