#include "Quillmont/actions/Store.h"
#include "Quillmont/input/FrameDispatch.h"
#include "Quillmont/input/GestureInput.h"
#include "Quillmont/input/GesturePipeline.h"
#include "Quillmont/input/Multitouch.h"
#include "Quillmont/shell/CommandLine.h"
#include "Quillmont/shell/qt/App.h"
#include "Quillmont/windows/Hotkeys.h"
#include "Quillmont/windows/WindowManager.h"
#include "Quillmont/windows/interaction/PinOnTop.h"
#include "platform/Services.h"
#include "platform/host/HostServices.h"
#include "platform/host/TerminationSignals.h"

#include <QApplication>
#include <QStringList>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char* argv[]) {
    using namespace corvane;
    // Help needs no display: answered before Qt looks for one.
    if (CommandLine::check(std::vector<std::string>(argv, argv + argc)).request == CommandLine::Request::help) {
        std::cout << CommandLine::usage;
        return 0;
    }

    // The gesture pipeline's shared state exists before any other code of the program runs.
    // Its frame callback is registered with every trackpad once the devices start.
    auto pipeline = std::make_shared<GesturePipeline>(&FrameDispatch::onFrame);
    GesturePipeline::install(pipeline);

    // Every diagnostic line is written as soon as it ends.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    QApplication application(argc, argv);
    // Qt applications are regular applications (shown in the Dock and task switcher) by default.
    std::vector<std::string> arguments;
    for (const QString& argument : application.arguments()) arguments.push_back(argument.toStdString());
    // Qt has taken its own options (such as -platform) out by now.
    if (auto checked = CommandLine::check(arguments); checked.request == CommandLine::Request::mistake) {
        std::cerr << "corvane: unknown option \"" << checked.offending << "\"\n" << CommandLine::usage;
        return 2;
    }

    platform::host::HostServices host;
    platform::Services::install(host.services());
    int status = 0;
    {
        // Owns the pipeline from here on: at shutdown it stops the trackpads before the state goes.
        GestureInput input(pipeline, Multitouch::shared());
        App app({platform::Services::installed(), Store::shared(), input, WindowManager::shared(), PinOnTop::shared(),
                 Hotkeys::shared(), arguments});
        // Ctrl+C and kill quit as the "Quit Corvane" command does, through the shutdown.
        platform::host::TerminationSignals termination([](int) { QCoreApplication::quit(); });
        // Launching has finished once the event loop runs.
        QTimer::singleShot(0, &app, [&app] { app.launch(); });
        status = application.exec();
        // The delegate's shutdown has run (the application was about to quit); the trackpads
        // stop before the delegate and the pipeline state go.
        input.shutdown();
    }
    platform::Services::uninstall();
    return status;
}
