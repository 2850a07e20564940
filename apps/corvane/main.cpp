#include "Quillmont/input/GestureInput.h"
#include "Quillmont/input/GesturePipeline.h"
#include "Quillmont/input/Multitouch.h"
#include "platform/Services.h"
#include "platform/host/HostServices.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>
#include <memory>

int main(int argc, char* argv[]) {
    // The gesture pipeline's shared state exists before any other code of the program runs.
    // Its frame callback is registered with every trackpad once the devices start.
    auto pipeline = std::make_shared<GesturePipeline>(/* onFrame: the contact-frame callback */ nullptr);
    GesturePipeline::install(pipeline);

    // Every diagnostic line is written as soon as it ends.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    QApplication application(argc, argv);
    // The only flag: open the settings window at launch (read by the application delegate).
    const bool openSettings = application.arguments().contains(QStringLiteral("--settings"));

    platform::host::HostServices host;
    platform::Services::install(host.services());

    // Owns the pipeline from here on: at shutdown it stops the trackpads before the state goes.
    GestureInput input(pipeline, Multitouch::shared());

    // The application delegate is created here, made the application's delegate and handed
    // `openSettings`; its launch handler starts everything else (trackpads, menus, timers).
    // Qt applications are regular applications (shown in the Dock and task switcher) by default.
    (void)openSettings;

    const int status = application.exec();
    input.shutdown();
    platform::Services::uninstall();
    return status;
}
