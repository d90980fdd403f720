/*
 * Checks the printing of screenshots, first the calculation of the target rectangle and then the
 * whole path through a real main window. The fixture opens a child window with coloured corners,
 * and a scripted print dialog sends the output into a PDF file. The tests choose the mode in the
 * configuration file, call printToPdf to prepare the dialog, and only then click or trigger the
 * command. The PDF is then read back as text for the title and as an image for the colours, and
 * the bitmaps left in the image folder show which window was taken.
 */
#include "core/uScreenShot.h"
#include "core/uMain.h"

#include "platform/sys/IniFile.h"
#include "platform/sys/ProgramFolder.h"

#include "core/uConfig.h"

#include "support/ScriptedServices.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace k4::core;

using k4::test::ScopedScriptedServices;
using k4::test::TestDatabase;

TEST(ScreenShotTarget, FitsThePrintableAreaAtAnyResolution) {
    struct Case {
        const char* what;
        QSize picture;
        int printerDpi;
        QSize printable;
        QRect expected;
    };
    // A4 less 10 mm margins: 7.48 × 10.91 inches.
    const Case cases[] = {
        // Small window: printed at its size on the screen (96 px per inch).
        {"small at 600 dpi", {480, 240}, 600, {4488, 6547}, {0, 100, 3000, 1500}},
        {"small at 150 dpi", {480, 240}, 150, {1122, 1636}, {0, 100, 750, 375}},
        // Wide window: shrunk to the width of the area, proportions kept.
        {"wide at 600 dpi", {1000, 685}, 600, {4488, 6547}, {0, 100, 4488, 3074}},
        {"wide at 150 dpi", {1000, 685}, 150, {1122, 1636}, {0, 100, 1122, 769}},
        // Tall window: shrunk to the height below the title.
        {"tall at 300 dpi", {400, 1200}, 300, {2244, 3273}, {0, 100, 1058, 3173}},
        // A printer coarser than the screen still gets the picture.
        {"72 dpi", {480, 240}, 72, {538, 785}, {0, 100, 360, 180}},
    };
    for (const Case& c : cases) {
        const QRect target =
            ScreenShotTarget(c.picture, 96, 96, c.printable, c.printerDpi, c.printerDpi, 100);
        EXPECT_EQ(target, c.expected) << c.what;
        // QRect::right and bottom give the last dot inside the rectangle, one less than left plus
        // width or top plus height.
        EXPECT_LE(target.right(), c.printable.width()) << c.what;
        EXPECT_LE(target.bottom(), c.printable.height()) << c.what;
    }
    // An empty picture must give an empty rectangle, although its size offers nothing to form a
    // proportion from.
    EXPECT_TRUE(ScreenShotTarget({}, 96, 96, {100, 100}, 600, 600, 10).isEmpty());
}

namespace {

// A window with coloured marks in two opposite corners: both must appear on
// the printed page when the whole window is printed.
class MarkedChild : public k4::ui::MdiChild {
public:
    explicit MarkedChild(TfrmMain& main)
        : MdiChild(main, {.caption = main.ChildCaption("Anlagen"),
                          .positionName = "Anlagen",
                          .helpPage = "anlagen.html",
                          .clientSize = QSize(400, 300)}) {
        auto* layout = new QVBoxLayout(body());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(mark(kTopLeft), 0, Qt::AlignLeft | Qt::AlignTop);
        // The stretch takes up the free height and pushes the two marks into opposite corners, so
        // a picture cut off at any side loses at least one of them.
        layout->addStretch(1);
        layout->addWidget(mark(kBottomRight), 0, Qt::AlignRight | Qt::AlignBottom);
    }
    static inline const QColor kTopLeft{255, 0, 0};
    static inline const QColor kBottomRight{0, 0, 255};

private:
    QLabel* mark(const QColor& colour) {
        auto* label = new QLabel(body());
        label->setFixedSize(60, 40);
        // Without this the label would not paint its Window colour, and the mark would be missing
        // from the picture.
        label->setAutoFillBackground(true);
        QPalette palette = label->palette();
        palette.setColor(QPalette::Window, colour);
        label->setPalette(palette);
        return label;
    }
};

// The tolerance allows for colours shifted by scaling and by the conversion through PDF. For pure
// red a pixel of (216, 39, 39) still matches, while a red value of 215 does not. A null image has
// no pixels and gives false.
bool containsColour(const QImage& image, const QColor& colour) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) < 40 && std::abs(pixel.green() - colour.green()) < 40 &&
                std::abs(pixel.blue() - colour.blue()) < 40)
                return true;
        }
    }
    return false;
}

// Opens the main window and one marked child for each test. Printing runs through the scripted
// services, so no real dialog or printer takes part.
class ScreenShotPrint : public ::testing::Test {
protected:
    void SetUp() override {
        database.activate();
        // A bitmap folder of this test's own instead of the shared build folder.
        const QString images = k4::sys::programPath("daten/img");
        // QFile::remove deletes a link itself and not the folder it points to. After that mkpath
        // can create a real folder in its place.
        QFile::remove(images);
        QDir().mkpath(images);
        window = std::make_unique<TfrmMain>();
        window->resize(800, 600);
        window->show();
        // Replaces the window that the menu command opens, so the test prints known content. The
        // factory sets the open flag itself, because MarkedChild does not look after it.
        window->RegisterChildWindow(ChildWindow::Anlagen, [](TfrmMain& main) {
            main.AnlagenOpen = true;
            return new MarkedChild(main);
        });
        ASSERT_TRUE(admin->execute("INSERT INTO \"tblanl\" (\"AnlagenNr\") VALUES (?)", {"A-1"}));
        window->menuItem("Anlagen1")->trigger();
        // The cast gives null if the command opened nothing or another window is in front. The
        // window area owns the child, so the fixture keeps only a plain pointer.
        child = dynamic_cast<MarkedChild*>(window->mdiMain->currentSubWindow());
        ASSERT_NE(child, nullptr);
        // The layout is settled only when the pending events have run; the geometry check below
        // depends on it.
        QApplication::processEvents();
        // The window shows all of its fixed client area, the button row too.
        ASSERT_TRUE(child->rect().contains(child->widget()->geometry()));
    }

    void setScreenShotMode(const QString& mode) {
        // The existing settings are loaded first, so that saving changes this one value and keeps
        // the rest.
        k4::sys::IniFile ini(ConfigurationPath());
        ini.load();
        ini.setValue("Screenshots", "MDIClient", mode);
        ASSERT_TRUE(ini.save());
    }

    // The next print dialog is confirmed and prints into a PDF file.
    QString printToPdf(int resolution) {
        const QString pdf = output.filePath(QString("page-%1.pdf").arg(resolution));
        services->printAnswers = {true};
        // Captured by value, because the function object stays in the services after this method
        // has returned.
        services->printerSetup = [pdf, resolution](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            printer.setResolution(resolution);
            printer.setPageSize(QPageSize(QPageSize::A4));
        };
        return pdf;
    }

    // The dash sends the text to standard output. If the tool cannot be started the result is
    // empty, and the checks for a title fail.
    static QString pdfText(const QString& pdf) {
        QProcess process;
        process.start("pdftotext", {"-layout", pdf, "-"});
        process.waitForFinished();
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // With -singlefile the tool writes exactly the prefix plus ".png", with no page number. At 50
    // dpi a mark of 60 by 40 pixels printed at screen size still covers about 31 by 21 pixels,
    // enough to be found.
    QImage renderPage(const QString& pdf) {
        const QString prefix = output.filePath("render");
        QProcess process;
        process.start("pdftoppm", {"-r", "50", "-png", "-singlefile", pdf, prefix});
        process.waitForFinished();
        return QImage(prefix + ".png");
    }

    TestDatabase database;
    std::unique_ptr<k4::db::Connection> admin = database.connectAdmin();
    ScopedScriptedServices services;
    // Declared after the database and the services, so the window is destroyed while both still
    // exist.
    std::unique_ptr<TfrmMain> window;
    MarkedChild* child = nullptr;
    QTemporaryDir output;
};

} // namespace

TEST_F(ScreenShotPrint, TheChildsPrintButtonPrintsTheWholeChildWithItsTitleAtAnyResolution) {
    setScreenShotMode("1");
    for (const int resolution : {150, 600}) {
        const QString pdf = printToPdf(resolution);
        QTest::mouseClick(child->agbDrucken, Qt::LeftButton);
        ASSERT_TRUE(QFileInfo::exists(pdf)) << resolution;
        // Two spellings are accepted, since the spacing around the bar depends on how the text
        // tool rebuilds the layout.
        EXPECT_TRUE(pdfText(pdf).contains("Klarion 4.0 | Anlagen [Screenshot] - 17.12.2026 - 10:00") ||
                    pdfText(pdf).contains("Klarion 4.0  |  Anlagen [Screenshot] - 17.12.2026 - 10:00"))
            << pdfText(pdf).toStdString();
        const QImage page = renderPage(pdf);
        ASSERT_FALSE(page.isNull());
        EXPECT_TRUE(containsColour(page, MarkedChild::kTopLeft)) << resolution;
        EXPECT_TRUE(containsColour(page, MarkedChild::kBottomRight)) << resolution;
        if (resolution == 600)
            page.save(output.filePath("child-600.png"));
    }
    const QImage bitmap(k4::sys::programPath("daten/img/RavekScreenShotClient.bmp"));
    // The bitmap has the size of the whole child with its frame, not just of the client area. The
    // host bitmap must be absent, as this mode does not take the main window as well.
    EXPECT_EQ(bitmap.size(), child->size());
    EXPECT_FALSE(QFileInfo::exists(k4::sys::programPath("daten/img/RavekScreenShotHost.bmp")));
    // Lets a developer keep the page for a look after the temporary folder is gone. QFile::copy
    // does not replace an existing file, so an earlier picture has to be removed first.
    if (qEnvironmentVariableIsSet("KLARION4_KEEP_SCREENSHOT"))
        QFile::copy(output.filePath("child-600.png"), qEnvironmentVariable("KLARION4_KEEP_SCREENSHOT"));
}

TEST_F(ScreenShotPrint, TheWholeMainWindowIsPrintedUnlessOnlyTheChildIsAsked) {
    setScreenShotMode("0");
    const QString pdf = printToPdf(600);
    // The same button as in the test before, but with mode "0" it takes the main window. The child
    // lies inside that window, so both of its marks must still appear.
    QTest::mouseClick(child->agbDrucken, Qt::LeftButton);
    ASSERT_TRUE(QFileInfo::exists(pdf));
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QString::fromUtf8("Auswertungsmodul für die Kommunen [Screenshot]")))
        << text.toStdString();
    // In this mode the title carries no date, in contrast to the print with mode "1" below.
    EXPECT_FALSE(text.contains("17.12.2026"));
    const QImage bitmap(k4::sys::programPath("daten/img/RavekScreenShotHost.bmp"));
    EXPECT_EQ(bitmap.size(), window->size());
    const QImage page = renderPage(pdf);
    EXPECT_TRUE(containsColour(page, MarkedChild::kTopLeft));
    EXPECT_TRUE(containsColour(page, MarkedChild::kBottomRight));
    if (qEnvironmentVariableIsSet("KLARION4_KEEP_SCREENSHOT"))
        page.save(qEnvironmentVariable("KLARION4_KEEP_SCREENSHOT") + ".main.png");

    // With MDIClient "1" the main window's own command prints it with date and time.
    setScreenShotMode("1");
    const QString second = printToPdf(300);
    window->menuItem("Drucken1")->trigger();
    EXPECT_TRUE(pdfText(second).contains("[Screenshot] - 17.12.2026 - 10:00"))
        << pdfText(second).toStdString();
}

TEST_F(ScreenShotPrint, ACancelledDialogKeepsTheBitmapAndPrintsNothing) {
    setScreenShotMode("0");
    const QString pdf = printToPdf(600);
    // Must come after printToPdf, which queues a confirmation that would otherwise overwrite this
    // refusal.
    services->printAnswers = {false};
    window->menuItem("Drucken1")->trigger();
    EXPECT_EQ(services->printDialogs, 1);
    EXPECT_FALSE(QFileInfo::exists(pdf));
    // The picture is written before the dialog opens, so a refusal leaves it in the folder.
    EXPECT_TRUE(QFileInfo::exists(k4::sys::programPath("daten/img/RavekScreenShotHost.bmp")));

    // Without the bitmap folder nothing is printed and the failure is reported.
    QDir(k4::sys::programPath("daten/img")).removeRecursively();
    services->messageBoxAnswers = {0x400};
    window->menuItem("Drucken1")->trigger();
    // Still the one dialog from the first attempt: the failed save ends the command before a
    // second dialog opens.
    EXPECT_EQ(services->printDialogs, 1);
    ASSERT_EQ(services->messageBoxes.size(), 1u);
    EXPECT_TRUE(services->messageBoxes[0].text.contains("RavekScreenShotHost.bmp"));
}

// The window may be closed and freed while events are processed: before the
// picture is taken nothing is printed; during the print dialog the picture
// taken before is printed. The window is not touched once it is gone.
TEST_F(ScreenShotPrint, AChildClosedWhileEventsAreProcessedIsNotUsedAfterwards) {
    setScreenShotMode("1");
    const QPointer<MarkedChild> guard(child);
    const auto closeAndFree = [&guard] {
        guard->close();
        // The window is freed by a deferred delete, which normally waits for the event loop.
        // Sending these events by hand frees it at once, in the middle of the print command.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(guard.isNull()); // freed, as an event loop would
    };
    const QString pdf = printToPdf(300);
    // A copy, because the hook is replaced next and the new one still has to call the old one to
    // select the PDF file.
    const auto choosePrinter = services->printerSetup;
    services->printerSetup = [&](QPrinter& printer) {
        // Runs while the dialog is open, so the child is gone between the taking of the picture
        // and the printing. The title and the colours must therefore come from what was stored
        // before.
        closeAndFree();
        choosePrinter(printer);
    };
    QTest::mouseClick(child->agbDrucken, Qt::LeftButton);
    EXPECT_EQ(services->printDialogs, 1);
    ASSERT_TRUE(QFileInfo::exists(pdf));
    EXPECT_TRUE(pdfText(pdf).contains("Anlagen [Screenshot] - 17.12.2026")) << pdfText(pdf).toStdString();
    EXPECT_TRUE(containsColour(renderPage(pdf), MarkedChild::kTopLeft));

    window->AnlagenOpen = false; // this test window keeps no flag of its own
    window->menuItem("Anlagen1")->trigger();
    // The old pointer refers to a freed window, so it is fetched anew before it is used again.
    child = dynamic_cast<MarkedChild*>(window->mdiMain->currentSubWindow());
    ASSERT_NE(child, nullptr);
    QApplication::processEvents();
    const QPointer<MarkedChild> second(child);
    // Drops the hook of the first half, which would call close through a guard that is null by
    // now.
    services->printerSetup = nullptr;
    // The queued call does not run here but when the print command processes its events, and so
    // before the picture is taken. The QPointer is captured by reference and lives until the end
    // of the test.
    QMetaObject::invokeMethod(
        child,
        [&second] {
            second->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        },
        Qt::QueuedConnection);
    QTest::mouseClick(child->agbDrucken, Qt::LeftButton);
    child = nullptr;
    EXPECT_TRUE(second.isNull());
    // Unchanged since the first half, which proves that no dialog was opened for the vanished
    // window.
    EXPECT_EQ(services->printDialogs, 1);
}
