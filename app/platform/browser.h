// The system web browser: opens an address and reports nothing back (a browser that cannot
// start is not the caller's concern). Tests catch the address with a URL handler of Qt's
// desktop services for its scheme.
#pragma once

class QUrl;

namespace browser {

void open(const QUrl& url);

}  // namespace browser
