/*
 * Gives each test a private copy of the template database and an empty program folder, both inside
 * its temporary directory. execute() and writeTransferFile() each open a connection of their own
 * that ends with the call, so a test can change the copy and export it in turn.
 */
#include "LegacyFixture.h"

#include "exchange/export/uExport.h"
#include "exchange/transfer/uDatabase.h"
#include "legacyexport/LegacyDatabase.h"
#include "legacyexport/uExportSet_Klarion2.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace k4::test {

LegacyFixture::LegacyFixture() {
    const QString templateFile = qEnvironmentVariable("KLARION4_TEST_LEGACY_TEMPLATE");
    if (templateFile.isEmpty())
        throw std::runtime_error(
            "KLARION4_TEST_LEGACY_TEMPLATE is not set: run the tests through scripts/test");
    legacyFile = dir.filePath("klarion.gdb");
    if (!QFile::copy(templateFile, legacyFile))
        throw std::runtime_error("cannot copy the legacy template");
    // QFile::copy takes over the template's permissions, so a read-only template would otherwise
    // give a copy that no statement could change.
    QFile::setPermissions(legacyFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    programFolder = dir.filePath("program");
    QDir().mkpath(programFolder);
    programDir =
        std::make_unique<ScopedEnvironment>("KLARION4_PROGRAM_DIR", QFile::encodeName(programFolder));
}

// A failed ASSERT leaves only this function; the test that called it goes on with its next line.
void LegacyFixture::execute(const QString& statement) {
    exchange::TDatabase database;
    ASSERT_TRUE(database.Connect(3, legacyFile));
    ASSERT_TRUE(database.ExecSQL(statement)) << statement.toStdString();
}

// Throws where execute() asserts, because ASSERT_TRUE cannot be used in a function that returns a
// value.
QString LegacyFixture::writeTransferFile() {
    exchange::TDatabase database;
    if (!database.Connect(3, legacyFile))
        throw std::runtime_error("cannot open the legacy copy");
    exchange::TExport writer(exchange::ExportVariant::Transvoy);
    writer.FileName = dir.filePath("Ravek_TransferListe.xml");
    writer.Database = &database;
    for (const legacyexport::LegacyRecord& record : legacyexport::ReadRecordList(database))
        writer.AddSet(std::make_unique<legacyexport::TExportSet_Klarion2>(
            record.AnlagenID, record.WartungenID, record.VKCOUNT));
    writer.WriteTransferFile();
    return writer.FileName;
}

} // namespace k4::test
