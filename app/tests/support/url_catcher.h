// Takes the addresses that would have gone out to the system (the browser, the file manager):
// Qt's desktop services hand every address of the schemes named here to this object instead.
#pragma once

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <utility>

namespace app_testing {

class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  explicit UrlCatcher(QStringList schemes = {QStringLiteral("https")}) : schemes_(std::move(schemes)) {
    for (const QString& scheme : schemes_) QDesktopServices::setUrlHandler(scheme, this, "open");
  }
  ~UrlCatcher() override {
    for (const QString& scheme : schemes_) QDesktopServices::unsetUrlHandler(scheme);
  }
  QList<QUrl> opened;

 public slots:
  void open(const QUrl& url) { opened.push_back(url); }

 private:
  QStringList schemes_;
};

}  // namespace app_testing
