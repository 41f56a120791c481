#include <QCoreApplication>
#include <QFile>
#include <QHttpServer>
#include <QTcpServer>
#include <QCommandLineParser>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    QCommandLineOption portOption("port", "Port to listen on (0 picks a free one).", "port", "0");
    QCommandLineOption portFileOption("port-file", "File to write the chosen port to.", "file");
    QCommandLineOption dataOption("data", "SQLite file holding the server's data.", "file");
    QCommandLineOption demoOption("demo", "Load the demo tenant.");
    parser.addOptions({portOption, portFileOption, dataOption, demoOption});
    parser.process(app);

    QHttpServer server;
    server.route("/api/heartbeat", [] { return QHttpServerResponse(QHttpServerResponse::StatusCode::Ok); });
    const quint16 port = server.listen(QHostAddress::LocalHost, parser.value(portOption).toUShort());
    if (port == 0)
        return 1;
    if (parser.isSet(portFileOption)) {
        QFile file(parser.value(portFileOption));
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray::number(port));
    }
    return app.exec();
}
