// TessarinApplication.h — the Qt application of the program. An exception that an event handler
// lets through must not end the program with the user's documents: it reaches the program's
// exception hook here, and the event counts as handled.
#pragma once
#include <QApplication>

namespace tessarin {

class TTessarinApplication final : public QApplication {
public:
  TTessarinApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace tessarin
