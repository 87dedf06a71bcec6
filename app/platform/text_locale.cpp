#include "platform/text_locale.h"

#include <QtGlobal>

#include <clocale>
#include <strings.h>

#ifdef Q_OS_UNIX
#include <langinfo.h>
#endif

namespace text_locale {

bool characters_are_utf8() {
#ifdef Q_OS_UNIX
  const char* codeset = nl_langinfo(CODESET);
  return codeset && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "utf8") == 0);
#else
  return true;
#endif
}

void use_utf8_characters() {
#ifdef Q_OS_UNIX
  if (characters_are_utf8()) return;
  // C.UTF-8 is built into current C libraries; the others for systems that name it otherwise.
  for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
    if (std::setlocale(LC_CTYPE, name)) return;
#endif
}

}  // namespace text_locale
