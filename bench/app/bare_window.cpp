// The yardstick of the start-up benchmark: a bare Qt Widgets program that shows one
// window of the main window's size and says when it is first painted. Built a second
// time with the web engine linked, to show what linking it alone costs.
#include <cstdio>

#include <QApplication>
#include <QWidget>
#ifdef WITH_WEBENGINE
#include <QWebEngineView>
#endif

namespace {

class Window : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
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
