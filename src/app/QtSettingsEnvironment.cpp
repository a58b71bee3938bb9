/*
 * Asks Qt afresh at each call for the primary screen's size and resolution and for the system
 * locale's units; nothing is cached.
 */
#include "app/QtSettingsEnvironment.h"

#include <QGuiApplication>
#include <QLocale>
#include <QScreen>

#include <cmath>
#include <stdexcept>

namespace tessarin {

namespace {

const QScreen& PrimaryScreen() {
  // A missing or non-GUI application has no screens to ask, and it too ends in the exception
  // below.
  const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr
                              ? QGuiApplication::primaryScreen()
                              : nullptr;
  if (screen == nullptr) throw std::runtime_error("The screen cannot be examined: no display is open.");
  return *screen;
}

}  // namespace

int32_t TQtSettingsEnvironment::ScreenWidth() const { return PrimaryScreen().geometry().width(); }

int32_t TQtSettingsEnvironment::ScreenHeight() const { return PrimaryScreen().geometry().height(); }

int32_t TQtSettingsEnvironment::ScreenPixelsPerInch() const {
  // Fractions round to the nearest: 95.6 gives 96.
  return int32_t(std::lround(PrimaryScreen().logicalDotsPerInch()));
}

bool TQtSettingsEnvironment::UsesUSMeasurement() const {
  // UK imperial units give false.
  return QLocale::system().measurementSystem() == QLocale::ImperialUSSystem;
}

}  // namespace tessarin
