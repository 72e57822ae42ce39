#pragma once
// Output services layer: rules shared by the two requests that leave the computer.

#include <QUrl>

namespace vildo {

// Only https leaves the computer; plain http is taken for a loopback address alone (a local stand-in).
bool isAcceptedServiceAddress(const QUrl& url);

} // namespace vildo
