// The yardstick of the start-up benchmark: a bare Qt Widgets program that shows one
// window of the main window's size and says when it is first painted. Built a second
// time with the web engine linked, to show what linking it alone costs, and a third time
// drawing one line of Korean text, to show what the font database costs any program
// that shows text.
#include <cstdio>

#include <QApplication>
#include <QPainter>
#include <QWidget>
#ifdef WITH_WEBENGINE
#include <QWebEngineView>
#endif

namespace {

class Window : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
#ifdef WITH_TEXT
        QPainter p(this);
        QFont font;
        font.setFamilies({QString::fromUtf8("맑은 고딕"), QStringLiteral("Noto Sans CJK KR")});
        font.setPixelSize(12);
        p.setFont(font);
        p.drawText(32, 20, QString::fromUtf8("Tolvan 매수단가 수익률"));
#endif
        if (said_) return;
        said_ = true;
        std::puts("shown");
        std::fflush(stdout);
    }

private:
    bool said_ = false;
};

}  // namespace

int main(int argc, char** argv) {
#ifdef WITH_WEBENGINE
    // Only linked and prepared as the program does; no web view is made.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    const void* volatile linked = &QWebEngineView::staticMetaObject;
    (void)linked;
#endif
    QApplication app(argc, argv);
    Window w;
    w.resize(920, 238);
    w.show();
    return app.exec();
}
