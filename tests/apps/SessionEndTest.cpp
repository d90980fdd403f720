#include "platform/db/Connection.h"

#include "support/TestDatabase.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <utility>

using k4::test::TestDatabase;
using k4::test::valueOf;

namespace {

constexpr int kStartMs = 30000;
constexpr int kEndMs = 30000;

// One program of the suite as a process of its own, in the surroundings of a
// workstation: the test database's program folder, a runtime folder of its
// own for the single-instance guard, no screen, the program's log switched on.
class ProgramProcess {
public:
    ProgramProcess(const TestDatabase& database, const QString& program, const QStringList& arguments = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KLARION4_PROGRAM_DIR"), database.programFolder());
        environment.remove(QStringLiteral("KLARION4_DATABASE"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("klarion4.program.info=true"));
        m_process.setProcessEnvironment(environment);
        m_process.start(program, arguments);
    }
    ~ProgramProcess() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kEndMs);
        }
    }

    // Waits until the standard output (or the log) shows the text.
    bool waitFor(const QByteArray& text, QProcess::ProcessChannel channel = QProcess::StandardOutput) {
        return waitUntil([&] {
            read();
            return (channel == QProcess::StandardOutput ? m_output : m_log).contains(text);
        });
    }
    // Polls the condition every 50 ms for the start time at most; false when
    // the process ended or the time ran out first.
    bool waitUntil(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartMs);
        while (std::chrono::steady_clock::now() < deadline) {
            if (condition())
                return true;
            if (m_process.state() == QProcess::NotRunning)
                return false;
            m_process.waitForReadyRead(50);
        }
        return false;
    }

    // Sends SIGTERM, as a session's end does, and waits for the end.
    void terminate() {
        m_process.terminate();
        m_ended = m_process.waitForFinished(kEndMs);
        read();
    }

    bool endedNormally() const {
        return m_ended && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }
    QString describe() const {
        return QStringLiteral("ended: %1, exit status %2, exit code %3\nstdout:\n%4\nstderr:\n%5")
            .arg(m_ended)
            .arg(m_process.exitStatus() == QProcess::NormalExit ? QStringLiteral("normal")
                                                                : QStringLiteral("crashed"))
            .arg(m_process.exitCode())
            .arg(QString::fromLocal8Bit(m_output), QString::fromLocal8Bit(m_log));
    }
    const QByteArray& log() const { return m_log; }
    const QByteArray& output() const { return m_output; }

private:
    void read() {
        m_output += m_process.readAllStandardOutput();
        m_log += m_process.readAllStandardError();
    }

    QTemporaryDir m_runtime;
    QProcess m_process;
    QByteArray m_output;
    QByteArray m_log;
    bool m_ended = false;
};

QString programPath(const char* name) {
    return QDir(QStringLiteral(K4_BIN_DIR)).filePath(QString::fromLatin1(name));
}

// A Klarion4 on the demo database that opens windows once it runs.
class SessionEnd : public ::testing::Test {
protected:
    std::unique_ptr<ProgramProcess> start(const QStringList& arguments) {
        return std::make_unique<ProgramProcess>(database, QStringLiteral(K4_SESSION_CHILD), arguments);
    }
    QString stored(const QString& sql, const k4::db::Params& params = {}) {
        return valueOf(*admin, sql, params);
    }

    TestDatabase database{TestDatabase::Content::Demo};
    std::unique_ptr<k4::db::Connection> admin = database.connectAdmin();
};

// Nothing of the program's own ending may fail or crash on the way out.
void expectCleanEnd(const ProgramProcess& program) {
    const std::string described = program.describe().toStdString();
    EXPECT_TRUE(program.endedNormally()) << described;
    EXPECT_FALSE(program.log().contains("connection shutdown")) << described;
    EXPECT_FALSE(program.log().contains("database error")) << described;
    EXPECT_FALSE(program.output().contains("Failure")) << described;
}

} // namespace

// The plant and maintenance windows close as a user's close does: they save
// the plant and give the customer's lock back, on a connection that is still
// there.
TEST_F(SessionEnd, PlantAndMaintenanceWindowsReleaseTheCustomersLock) {
    const QString maintenance = stored(
        "SELECT FIRST 1 \"tblwrt\".\"WrtID\" FROM \"tblwrt\" JOIN \"tblanl\" ON \"tblanl\".\"AnlID\" = "
        "\"tblwrt\".\"AnlID\" AND \"tblanl\".\"KundenID\" = \"tblwrt\".\"KundenID\" ORDER BY 1");
    ASSERT_FALSE(maintenance.isEmpty());
    const QString plant =
        stored("SELECT \"AnlID\" FROM \"tblwrt\" WHERE \"WrtID\" = ?", {maintenance.toInt()});
    const QString customer =
        stored("SELECT \"KundenID\" FROM \"tblwrt\" WHERE \"WrtID\" = ?", {maintenance.toInt()});
    const QString lock = QStringLiteral("SELECT \"IPAdresse\" || '/' || \"LockAn\" || '/' || \"LockWa\" FROM "
                                        "\"tblkunden\" WHERE \"KundenID\" = ?");
    const auto program =
        start({QStringLiteral("plant-and-maintenance"), plant, maintenance, QStringLiteral("Sitzungsende")});
    ASSERT_TRUE(program->waitFor("ready")) << program->describe().toStdString();
    ASSERT_TRUE(program->waitUntil([&] { return stored(lock, {customer.toInt()}) == "192.0.2.10/1/1"; }))
        << stored(lock, {customer.toInt()}).toStdString() << "\n"
        << program->describe().toStdString();

    program->terminate();

    expectCleanEnd(*program);
    EXPECT_EQ(stored(lock, {customer.toInt()}), "-/0/0");
    EXPECT_EQ(stored("SELECT \"Ort\" FROM \"tblanl\" WHERE \"AnlID\" = ?", {plant.toInt()}), "Sitzungsende");
}

// The import window clears the import lock when the program ends, so that
// the next start on any workstation is not refused.
TEST_F(SessionEnd, ImportWindowClearsTheImportLock) {
    const QString importLock = QStringLiteral(
        "SELECT \"Wert_Integer\" FROM \"tblsys_status\" WHERE \"Beschreibung\" = 'SynBlocking'");
    const auto program = start({QStringLiteral("import")});
    ASSERT_TRUE(program->waitFor("ready")) << program->describe().toStdString();
    ASSERT_TRUE(program->waitUntil([&] { return stored(importLock) == "1"; }))
        << program->describe().toStdString();

    program->terminate();

    expectCleanEnd(*program);
    EXPECT_EQ(stored(importLock), "0");
}

// The search window's connection of its own and the debug log outlive the
// windows: the program ends without a crash.
TEST_F(SessionEnd, SearchWindowEndsCleanly) {
    const auto program = start({QStringLiteral("search")});
    ASSERT_TRUE(program->waitFor("ready")) << program->describe().toStdString();

    program->terminate();

    expectCleanEnd(*program);
}

// Each program of the suite ends in order, with status 0, when its session
// ends while its main window is open.
class ProgramSessionEnd : public ::testing::TestWithParam<const char*> {
protected:
    TestDatabase database;
};

TEST_P(ProgramSessionEnd, EndsWithStatusZeroOnSigterm) {
    ProgramProcess program(database, programPath(GetParam()));
    ASSERT_TRUE(program.waitFor("main loop running", QProcess::StandardError))
        << program.describe().toStdString();

    program.terminate();

    EXPECT_TRUE(program.endedNormally()) << program.describe().toStdString();
    EXPECT_TRUE(program.log().contains("main loop ended with 0")) << program.describe().toStdString();
    EXPECT_FALSE(program.log().contains("connection shutdown")) << program.describe().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramSessionEnd,
                         ::testing::Values("Klarion4", "Klarion4DBUpdate", "Transvoy"));
