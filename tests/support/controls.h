// Finding a window's controls by their layout names in window tests.
#pragma once

#include <QString>
#include <QWidget>

namespace testsupport {

// The control named `name` of type T inside `window`; a missing one ends the test run.
template <typename T>
T* control(QWidget* window, const char* name) {
  T* found = window->findChild<T*>(QString::fromUtf8(name));
  if (found == nullptr) qFatal("no control %s", name);
  return found;
}

}  // namespace testsupport
