// The tessarin executable: the one place that wires the real platform services in.
#include <QApplication>

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Tessarin");
  QApplication::setOrganizationName("Tessarin Word Processor");
  try {
    // Start-up and shutdown of the parts built so far; the main window and its event
    // loop join here when they exist.
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Exception:\n%s\n", e.what());
    return 1;
  }
}
