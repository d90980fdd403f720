/*
 * Starts child processes through DesktopServices in two ways and checks which environment
 * variables reach them. The test sets its variables in its own process, has a shell write what it
 * inherited to a file, then polls for that file and searches it. The scoped variables must outlive
 * both starts.
 */
#include "platform/ui/DesktopServices.h"

#include "support/ScopedEnvironment.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace {

using k4::test::ScopedEnvironment;

// The child runs on its own, so its file is polled every 20 ms for up to ten seconds; after that
// the result is empty.
QByteArray waitForFile(const QString& path) {
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            return file.readAll();
        QThread::msleep(20);
    }
    return {};
}

struct StartCase {
    const char* name;
    // Starts a child through the services that writes its environment to the file.
    std::function<bool(k4::ui::DesktopServices&, const QTemporaryDir&, const QString& file)> start;
};

} // namespace

// Browser, PDF viewer, file-link targets (through the desktop's opener) and the
// update tool (a started program) never see the passwords the program was given.
TEST(DesktopServices, ChildProcessesStartWithoutThePasswordVariables) {
    const ScopedEnvironment admin("KLARION4_ADMIN_PASSWORD", "admin-secret");
    const ScopedEnvironment application("KLARION4_APPLICATION_PASSWORD", "application-secret");
    const ScopedEnvironment client("ISC_PASSWORD", "client-secret");
    const ScopedEnvironment kept("K4_TEST_KEPT", "kept");

    const StartCase cases[] = {
        {"started program",
         [](k4::ui::DesktopServices& services, const QTemporaryDir&, const QString& file) {
             // With sh -c the first argument after the script becomes $0, here the target file.
             // Renaming a finished .part file keeps waitForFile from reading half a listing.
             return services.startProcess(
                 QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), QStringLiteral("env > \"$0.part\" && mv \"$0.part\" \"$0\""), file});
         }},
        {"opened file",
         [](k4::ui::DesktopServices& services, const QTemporaryDir& folder, const QString& file) {
             // The desktop's opener, replaced by one that records its environment.
             const QString opener = folder.filePath(QStringLiteral("xdg-open"));
             QFile script(opener);
             if (!script.open(QIODevice::WriteOnly))
                 return false;
             script.write("#!/bin/sh\nenv > \"" + file.toUtf8() + ".part\" && mv \"" + file.toUtf8() +
                          ".part\" \"" + file.toUtf8() + "\"\n");
             // Must come before the start: Linux refuses to execute a file still open for writing.
             script.close();
             script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
             // The folder goes in front so that this xdg-open is found first; the old PATH stays
             // behind it for env and mv.
             const ScopedEnvironment path("PATH", folder.path().toUtf8() + ':' + qgetenv("PATH"));
             return services.shellOpen(opener) > 32;
         }},
    };
    for (const StartCase& startCase : cases) {
        SCOPED_TRACE(startCase.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString file = folder.filePath(QStringLiteral("environment"));
        k4::ui::DesktopServices services([](const k4::sys::DialogRequest&) { return 0; });
        ASSERT_TRUE(startCase.start(services, folder, file));
        const QByteArray environment = waitForFile(file);
        // Proves that a listing arrived at all: an empty one after a timeout would pass the next
        // check.
        EXPECT_TRUE(environment.contains("K4_TEST_KEPT=kept")) << environment.constData();
        // All three password values contain this word, so one search covers them.
        EXPECT_FALSE(environment.contains("secret")) << environment.constData();
    }
}
