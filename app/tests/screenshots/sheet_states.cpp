// Sheets and floating panels over a window, in each look: a dialog with the heading it was
// given, a warning, a question and a critical message, the dropdown open, the shortcuts sheet, a
// toast, and the file sheet Qt draws.
// Sheets and popups are windows of their own, so each scene opens its window once it is shown
// and lays a picture of that window over itself where the window stands.
#include <QAbstractItemView>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "look/theme.h"
#include "tests/screenshots/screenshot_states.h"
#include "widgets/forms/round_combo.h"
#include "widgets/sheet.h"
#include "widgets/sheet_messages.h"
#include "widgets/shortcuts_dialog.h"
#include "widgets/toast.h"

namespace shots {

// A window with a little content; once shown, `open` makes the floating window, which is shown,
// pictured into the scene and closed.
class FloatScene : public LookBackdrop {
 public:
  FloatScene(bool tahoe, QSize size, std::function<QWidget*(FloatScene*)> open)
      : LookBackdrop(tahoe), open_(std::move(open)) {
    resize(size);
    auto* line = new QLabel(QStringLiteral("Inbox · 12 tasks"), this);
    line->setTextFormat(Qt::PlainText);
    line->setStyleSheet(
        QStringLiteral("color: %1; background: transparent; font-size: 15px;").arg(theme::current_tokens().text_muted));
    line->move(24, size.height() - 40);
  }

 protected:
  void showEvent(QShowEvent* event) override {
    LookBackdrop::showEvent(event);
    QTimer::singleShot(0, this, [this] { picture(); });
  }

 private:
  // The window manager answers a new window's size a moment later: wait for it here, inside the
  // driver's own wait, so the picture is laid over before the scene is grabbed.
  void picture() {
    QWidget* floating = open_(this);
    if (floating) lay_over(this, floating);
  }

  std::function<QWidget*(FloatScene*)> open_;
};

QWidget* float_scene(bool tahoe, QSize size, std::function<QWidget*(QWidget*)> open) {
  return new FloatScene(tahoe, size, [open = std::move(open)](FloatScene* scene) { return open(scene); });
}

namespace {

QWidget* dialog_with_heading(bool tahoe) {
  return new FloatScene(tahoe, {720, 360}, [](FloatScene* scene) {
    auto* d = new QDialog(scene);
    sheet::as_sheet(d);
    d->setWindowTitle(QStringLiteral("Rename list"));
    d->setFixedWidth(380);
    auto* layout = new QVBoxLayout(d);
    layout->setContentsMargins(22, 18, 22, 16);
    layout->setSpacing(10);
    auto* body = new QLabel(QStringLiteral("A list's name shows in the sidebar and on its cards."));
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    layout->addWidget(body);
    auto* field = new QLineEdit(QStringLiteral("Reading list"));
    layout->addWidget(field);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(new QPushButton(QStringLiteral("Cancel")));
    auto* save = new QPushButton(QStringLiteral("Save"));
    save->setObjectName(QStringLiteral("primary"));
    buttons->addWidget(save);
    layout->addLayout(buttons);
    d->show();
    return d;
  });
}

// The box sheet::message runs, shown without its blocking loop.
QWidget* message_scene(bool tahoe, QMessageBox::Icon icon, const QString& title, const QString& text,
                       QMessageBox::StandardButtons buttons) {
  return new FloatScene(tahoe, {720, 320}, [=](FloatScene* scene) {
    QMessageBox* box = sheet::message_box(scene, icon, title, text, buttons);
    box->show();
    return box;
  });
}

QWidget* combo_open(bool tahoe) {
  auto* combo = new RoundCombo;
  auto* scene = new FloatScene(tahoe, {420, 440}, [combo](FloatScene*) -> QWidget* {
    combo->showPopup();
    if (auto fade = combo->popup_animation()) fade->setCurrentTime(fade->duration());
    return combo->view()->window();
  });
  combo->setParent(scene);
  for (const char* name :
       {"Inbox", "Work", "Reading list", "Errands", "Side project with a very long name indeed", "Health", "Home"})
    combo->addItem(QString::fromUtf8(name));
  combo->setCurrentIndex(2);
  combo->ensurePolished();
  combo->setGeometry(40, 40, 220, combo->sizeHint().height());
  return scene;
}

QWidget* shortcuts_sheet(bool tahoe) {
  return new FloatScene(tahoe, {760, 640}, [](FloatScene* scene) {
    auto* d = new ShortcutsDialog(scene);
    d->show();
    return d;
  });
}

QWidget* toast(bool tahoe) {
  auto* w = new LookBackdrop(tahoe);
  w->resize(520, 160);
  auto* t = new Toast(w);
  t->show_message(QStringLiteral("Undid · Rename list"));
  if (auto a = t->animation()) a->setCurrentTime(a->duration());
  return w;
}

}  // namespace

// The file sheet Qt draws where the desktop offers none, as Import backup opens it: a folder of a
// few files and folders, one file chosen, in the app's look.
QWidget* file_sheet() {
  auto folder = std::make_shared<QTemporaryDir>();
  for (const char* name : {"Letters", "Receipts"}) QDir(folder->path()).mkdir(QString::fromLatin1(name));
  for (const char* name : {"Orvane-backup-2026-03-02.orvane.json", "Orvane settings.json", "notes.md"}) {
    QFile file(QDir(folder->path()).filePath(QString::fromLatin1(name)));
    file.open(QIODevice::WriteOnly);
    file.write("{}");
  }
  auto* dialog = new QFileDialog(nullptr, QStringLiteral("Import Backup"), folder->path(),
                                 QStringLiteral("Orvane backup (*.orvane.json *.velora.json *.json);;JSON (*.json)"));
  dialog->resize(760, 460);
  dialog->selectFile(QStringLiteral("Orvane-backup-2026-03-02.orvane.json"));
  QObject::connect(dialog, &QObject::destroyed, [folder] {});
  return dialog;
}

void add_sheet_states(Registry& states) {
  states.push_back({"file-sheet", true, file_sheet, false, 400});
  for (const bool tahoe : {true, false}) {
    const QString look = tahoe ? QStringLiteral("tahoe") : QStringLiteral("minimal");
    states.push_back({"sheet-heading-" + look, false, [tahoe] { return dialog_with_heading(tahoe); }});
    states.push_back({"sheet-warning-" + look, false, [tahoe] {
                        return message_scene(tahoe, QMessageBox::Warning, QStringLiteral("Import"),
                                             QStringLiteral("The file could not be read: <b>backup.zip</b>."),
                                             QMessageBox::Ok);
                      }});
    states.push_back({"sheet-question-" + look, false, [tahoe] {
                        return message_scene(tahoe, QMessageBox::Question, QStringLiteral("Delete list?"),
                                             QStringLiteral("Delete \"Errands\" and move its 4 tasks to Inbox?"),
                                             QMessageBox::Yes | QMessageBox::No);
                      }});
    states.push_back({"sheet-critical-" + look, false, [tahoe] {
                        return message_scene(tahoe, QMessageBox::Critical, QStringLiteral("Orvane couldn't start"),
                                             QStringLiteral("The library could not be opened: disk I/O error."),
                                             QMessageBox::Ok);
                      }});
    states.push_back({"combo-open-" + look, false, [tahoe] { return combo_open(tahoe); }});
    states.push_back({"shortcuts-sheet-" + look, false, [tahoe] { return shortcuts_sheet(tahoe); }});
    states.push_back({"toast-" + look, false, [tahoe] { return toast(tahoe); }});
  }
}

}  // namespace shots
