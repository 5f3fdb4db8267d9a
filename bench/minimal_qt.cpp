// The floor a user would compare the program's start with: a minimal Qt
// Widgets program that shows one 400 by 300 window and paints the same scene
// once (sky blue, a red hollow rounded rectangle, yellow bold text).
#include <QApplication>
#include <QPainter>
#include <QWidget>

class Scene : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(QRect(40, 30, 290, 200), QColor(0xA6, 0xCA, 0xF0));
        painter.setPen(QPen(Qt::red, 5));
        painter.drawRoundedRect(QRect(50, 40, 240, 140), 2.5, 2.5);
        QFont font("Arial Black");
        font.setPixelSize(32);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::yellow);
        painter.drawText(QPoint(65, 80 + 32), "Zelmo VCL!");
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Scene window;
    window.setWindowTitle("Test PaintBoxVCL");
    window.resize(400, 300);
    window.show();
    return app.exec();
}
