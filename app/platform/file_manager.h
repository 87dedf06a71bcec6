// The desktop's file manager: shows a folder and reports nothing back. Opened through Qt's
// desktop services (xdg-open on Linux, never a shell); tests catch the address with a URL
// handler for the "file" scheme.
#pragma once

class QString;

namespace file_manager {

void show_folder(const QString& path);

}  // namespace file_manager
