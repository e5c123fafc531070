// The monitoring window's log pane: each line its own paragraph followed by an empty one, in
// the line's colour, bold unless black.

#include "monitoring/gui/monitoring_window.h"
#include "tests/support/qt_test.h"

#include <QTextBlock>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace zenta::monitoring {
namespace {

// One text block of the log pane, reduced to what the tests compare. paragraphs() fills one for
// each block, the empty ones included, so a position in the list is a position in the pane.
struct Paragraph {
    std::string text;
    QColor colour;
    bool bold;
};

// Walks the document block by block until next() yields an invalid one. QTextCursor::charFormat
// describes the character before the cursor, so the cursor goes to the end of the block to read
// the format of the line's last character.
std::vector<Paragraph> paragraphs(const QTextEdit& memo) {
    std::vector<Paragraph> found;
    for (QTextBlock block = memo.document()->begin(); block.isValid(); block = block.next()) {
        QTextCursor cursor(block);
        cursor.movePosition(QTextCursor::EndOfBlock);
        const QTextCharFormat format = cursor.charFormat();
        found.push_back({block.text().toStdString(), format.foreground().color(),
                         format.fontWeight() == QFont::Bold});
    }
    return found;
}

TEST(MemoRetorno, LinesInColourBoldUnlessBlackEachFollowedByAnEmptyLine) {
    zenta::test::ensureApplication();
    QTextEdit memo;
    MemoLog log(&memo);
    log.line("Enviando Carregamento dos Pedidos", LogColour::Black);
    log.line("Atenção! Falha", LogColour::Red);
    log.line("Carregamento de Pedidos confirmado", LogColour::Green);
    log.line("Viagem já está integrado", LogColour::Highlight);

    const auto found = paragraphs(memo);
    // Four lines and an empty paragraph after each make eight blocks. The size is asserted, not
    // just expected, because the loop and the fixed indices below would otherwise read past the
    // end.
    ASSERT_EQ(found.size(), 8u);
    const std::vector<std::string> texts = {
        "Enviando Carregamento dos Pedidos",  "", "Atenção! Falha",           "",
        "Carregamento de Pedidos confirmado", "", "Viagem já está integrado", ""};
    for (std::size_t i = 0; i < found.size(); ++i)
        EXPECT_EQ(found[i].text, texts[i]) << i;
    // The lines sit at the even indices 0, 2, 4 and 6; the empty paragraphs between them are
    // checked for text but not for format.
    EXPECT_EQ(found[0].colour, QColor(Qt::black));
    EXPECT_FALSE(found[0].bold);
    EXPECT_EQ(found[2].colour, QColor(Qt::red));
    EXPECT_TRUE(found[2].bold);
    EXPECT_EQ(found[4].colour, QColor(Qt::darkGreen));
    EXPECT_TRUE(found[4].bold);
    // The highlight colour is compared with the application's palette, not with a constant, so the
    // expectation follows the desktop theme in use.
    EXPECT_EQ(found[6].colour, QApplication::palette().color(QPalette::Highlight));
    EXPECT_TRUE(found[6].bold);
}

TEST(MonitoringWindow, BatchModeHidesHeaderAndOperations) {
    zenta::test::ensureApplication();
    Database db; // never opened: the window only lays itself out here
    SettableClock clock;
    Settings settings;
    // The constructor takes an HTTP client, but no operation is pressed here, so an empty response
    // is enough.
    struct NoHttp : HttpClient {
        HttpResponse send(const HttpRequest&) override { return {}; }
    } http;
    TF_IntegracaoMonitoramentoViagens window(db, http, clock, settings);
    // isVisible() is true only when the widget and its parents are shown, so the window is shown
    // before the header is checked.
    window.show();
    auto* header = zenta::test::control<QWidget>(window, "pnlRomaneio");
    auto* operations = zenta::test::control<QWidget>(window, "pnlOperacoes");
    EXPECT_TRUE(header->isVisible());
    EXPECT_TRUE(zenta::test::control<QWidget>(window, "btnEnvia")->isVisible());
    EXPECT_FALSE(zenta::test::control<QWidget>(window, "btnEnviaCarga")->isVisible());
    window.setBatchMode(true);
    EXPECT_FALSE(header->isVisible());
    EXPECT_FALSE(operations->isVisible());
    EXPECT_EQ(window.windowTitle().toStdString(), "Integração Monitoramento de Viagens");
}

} // namespace
} // namespace zenta::monitoring
