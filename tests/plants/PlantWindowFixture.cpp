/*
 * Brings up the main window on a test database, opens the plant window through it and takes both
 * down again. SetUp has to run before either open, since both go through the main window it
 * creates.
 */
#include "PlantWindowFixture.h"

#include "core/uMisc.h"

#include <QApplication>
#include <QLineEdit>

using namespace k4::core;
using k4::plants::TfrmAnlagen;

PlantWindowFixture::PlantWindowFixture(k4::test::TestDatabase::Content content)
    : database(content) {
}

void PlantWindowFixture::SetUp() {
    database.activate();
    services->address = QStringLiteral("192.0.2.10");
    main = std::make_unique<TfrmMain>();
    k4::plants::RegisterPlantWindows(*main);
    main->show();
    dbMain().connect(DatabaseConnectParams());
}

void PlantWindowFixture::TearDown() {
    // Goes before the disconnect because destroying an open window still frees its record lock in
    // the database. If the window is already gone, the pointer is null and nothing happens.
    delete window.data();
    dbMain().disconnect();
}

TfrmAnlagen& PlantWindowFixture::open() {
    window = dynamic_cast<TfrmAnlagen*>(main->OpenChildWindow(ChildWindow::Anlagen));
    QApplication::processEvents();
    EXPECT_NE(window.data(), nullptr);
    return *window;
}

TfrmAnlagen& PlantWindowFixture::open(int anlId) {
    main->SelectedAnlID = QString::number(anlId);
    TfrmAnlagen& opened = open();
    EXPECT_EQ(opened.aedAnlagenID->text().toInt(), anlId);
    return opened;
}
