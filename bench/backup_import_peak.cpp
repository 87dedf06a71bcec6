// The other process of the backup memory benchmark: the application's window over a library,
// shown and settled; then a replace-import of a backup file through the window's own Import
// Backup path (the dialogs answered), or, beside it, only the window's own part of that: the
// redraw a replace import makes (the refresh the store's signals ask for, then the library's
// theme shown again). Its resident peak is read by the parent from wait4.
//   backup_import_peak shown LIBRARY
//   backup_import_peak redrawn LIBRARY
//   backup_import_peak import LIBRARY BACKUP
// Exits 0 when the import ran, 1 when it was refused (the reason on standard error).
#include <QApplication>
#include <QFont>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/answering_prompts.h"
#include "seam/store.h"
#include "system/prefs.h"
#include "windows/main_window.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string mode = argv[1];
  if (mode == "import" && argc < 4) return 2;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("ORVANE_CORE_LIBRARY")) qputenv("ORVANE_CORE_LIBRARY", ORVANE_CORE_LIBRARY_PATH);
  QApplication app(argc, argv);
  QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
  const std::filesystem::path library = argv[2];
  store::set_database_path([library] { return library; });
  auto store = std::make_unique<store::Store>();
  prefs::set_reader([&](const std::string& key) { return store->get_meta(key); });
  int code = 0;
  {
    main_window::MainWindow window(*store);
    window.show();
    QApplication::processEvents();
    if (mode == "import") {
      auto prompts = std::make_unique<bench_prompts::AnsweringPrompts>(QString::fromLocal8Bit(argv[3]));
      bench_prompts::AnsweringPrompts& answers = *prompts;
      window.set_prompts(std::move(prompts));
      if (!window.import_backup_file()) {
        std::fprintf(stderr, "import refused: %s\n", answers.failed.c_str());
        code = 1;
      }
      QApplication::processEvents();
    } else if (mode == "redrawn") {
      window.refresh(false);
      const auto theme = store->get_meta("theme");
      window.apply_theme_id(theme && !theme->empty() ? *theme : std::string("moonlight"), false);
      QApplication::processEvents();
    }
  }
  prefs::set_reader(nullptr);
  store.reset();
  return code;
}
