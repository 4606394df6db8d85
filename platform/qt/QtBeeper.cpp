/*
 * Sounds the exclamation as the application's beep.
 */
#include "platform/qt/QtBeeper.h"

#include <QApplication>

namespace corvane {

void QtBeeper::Exclamation() { QApplication::beep(); }

}  // namespace corvane
