/*
 * Clicks the plant window's export button and follows the click through to the written archive.
 * SetUp registers the exchange module on the main object and puts the transfer schema into the
 * program folder. The file name and the message answer are queued on the scripted services first,
 * because the click runs the export up to its end message. The list is then read back from the
 * archive and checked against the database.
 */
#include "exchange/ExchangeModule.h"

#include "exchange/TransferListWriter.h"
#include "plants/PlantWindowFixture.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/text/Codec.h"
#include "platform/zip/ZipArchive.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using k4::plants::TfrmAnlagen;

namespace {

// The plant window with the data exchange registered, as the program starts it.
class PlantExportWindowTest : public PlantWindowFixture {
protected:
    void SetUp() override {
        PlantWindowFixture::SetUp();
        k4::exchange::RegisterExchangeModule(*main);
        k4::test::installTransferSchema(database.programFolder());
    }
    void TearDown() override { PlantWindowFixture::TearDown(); }

    QString storedValue(const QString& sql, int anlId) {
        k4::db::Transaction transaction(*admin);
        return k4::db::select(transaction, sql, {anlId}).field(0, 0).asString();
    }

    QTemporaryDir dir;
};

TEST_F(PlantExportWindowTest, ExportWritesTheShownPlantIntoTheChosenArchive) {
    // The query carries a placeholder because storedValue binds one id in each call; with 0 it
    // yields the highest plant id.
    const int anlId = storedValue("SELECT MAX(\"AnlID\") FROM \"tblanl\" WHERE \"AnlID\" > ?", 0).toInt();
    TfrmAnlagen& window = open(anlId);
    ASSERT_TRUE(window.agbExportAnlagen->isVisibleTo(&window));
    EXPECT_EQ(window.agbExportAnlagen->text(), "E&xport");

    // The name is given without an extension: "Anlage" must end up as "Anlage.xml.zip", with no
    // "Anlage.xml" beside it.
    services->fileAnswers.push_back(dir.filePath("Anlage"));
    services->messageBoxAnswers.push_back(QMessageBox::Ok);
    QTest::mouseClick(window.agbExportAnlagen, Qt::LeftButton);

    EXPECT_FALSE(QFile::exists(dir.filePath("Anlage.xml")));
    const auto list = k4::zip::ZipReader(dir.filePath("Anlage.xml.zip")).read("Ravek_TransferListe.xml");
    ASSERT_TRUE(list.has_value());
    const QString text = k4::text::decode(k4::text::Charset::Iso8859_15, *list);
    EXPECT_EQ(text.count("<TransferSatz_Anlage>"), 1);
    const QString number = storedValue("SELECT \"AnlagenNr\" FROM \"tblanl\" WHERE \"AnlID\" = ?", anlId);
    EXPECT_TRUE(text.contains("<AnlagenNr>" + number + "</AnlagenNr>")) << number.toStdString();
    ASSERT_EQ(services->messageBoxes.size(), 1u);
    EXPECT_TRUE(services->messageBoxes[0].text.endsWith("sie enthält 1 Anlage."))
        << services->messageBoxes[0].text.toStdString();
    EXPECT_TRUE(services->dialogs.empty());
}

TEST_F(PlantExportWindowTest, WithoutTheDataExchangeTheButtonStaysHidden) {
    // The empty export takes the place of the one registered in SetUp, before the window is
    // opened.
    main->RegisterPlantExport({});
    TfrmAnlagen& window = open();
    EXPECT_FALSE(window.agbExportAnlagen->isVisibleTo(&window));
}

} // namespace
