#include <QApplication>
#include <QMessageBox>

#include <memory>

#include "platform/qt/Backend.h"

namespace qtbackend {
namespace {

// QApplication keeps references to argc and argv for its whole life.
int appArgc = 1;
char appName[256];
char* appArgv[] = {appName, nullptr};

QApplication* app = nullptr;

}  // namespace

void CreateApplication(const char* programName) {
    if (app) return;
    qsnprintf(appName, sizeof appName, "%s", programName && *programName ? programName : "zelmo");
    appArgc = 1;
    app = new QApplication(appArgc, appArgv);
    // Hiding the last window must not end the loop: the program decides.
    QApplication::setQuitOnLastWindowClosed(false);
}

void DestroyApplication() {
    delete app;
    app = nullptr;
}

bool HasApplication() { return app != nullptr; }

void ShowMessageBox(const std::string& utf8Text, const std::string& utf8Caption) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(utf8Caption),
                    QString::fromStdString(utf8Text), QMessageBox::Ok);
    box.exec();
}

}  // namespace qtbackend
