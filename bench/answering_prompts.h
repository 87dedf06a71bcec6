// The window's dialogs answered for a benchmark: every file dialog picks one path, the import
// question is answered "Replace everything" and confirmed, the messages are dismissed and a
// warning's text kept.
#pragma once

#include <QString>

#include <string>
#include <utility>

#include "windows/window_prompts.h"

namespace bench_prompts {

class AnsweringPrompts : public main_window::Prompts {
 public:
  explicit AnsweringPrompts(QString path) : path_(std::move(path)) {}
  QString save_file(QWidget*, const QString&, const QString&, const QString&) override { return path_; }
  QString open_file(QWidget*, const QString&, const QString&, const QString&) override { return path_; }
  void information(QWidget*, const QString&, const QString&) override {}
  void warning(QWidget*, const QString&, const QString& text) override { failed = text.toStdString(); }
  bool confirm(QWidget*, const QString&, const QString&) override { return true; }
  int choose(QWidget*, const main_window::Question&) override { return 0; }
  std::string failed;

 private:
  QString path_;
};

}  // namespace bench_prompts
