/*
 * Carries one request over its own TCP or TLS socket and turns the socket's signals into a single
 * outcome. start() connects, sendRequest() writes when the connection is ready, and readArrived()
 * feeds the HttpResponseReader, with finishIfOver() checking after each piece whether the response
 * is whole or has failed. Success, socket errors, the idle timer and a fail() from outside all
 * meet in end(), where the first one counts. It needs a running event loop, and start() is to be
 * called once, since it creates the socket.
 */
#include "core/http_transfer.h"

#include <QMetaObject>
#include <QSslError>
#include <QSslSocket>
#include <QTcpSocket>

#include <algorithm>

namespace skyquill {
namespace {

// How much the socket may hold before we have taken it; we take everything
// it holds at each readyRead, so this only bounds a burst.
constexpr qint64 kSocketBufferBytes = 256 * 1024;

QString seconds(std::chrono::milliseconds duration) { return QString::number(double(duration.count()) / 1000.0); }

// Three significant digits: 1572864 bytes read "1.5".
QString mebibytes(qint64 bytes) { return QString::number(double(bytes) / (1024.0 * 1024.0), 'g', 3); }

QString kibibytes(qint64 bytes) { return QString::number(double(bytes) / 1024.0, 'g', 3); }

}  // namespace

HttpTransfer::HttpTransfer(Request request, HttpResponseReader::Limits limits, std::chrono::milliseconds idle)
    : request_(std::move(request)), response_(limits), idle_(idle) {
  idleTimer_.setSingleShot(true);
  idleTimer_.setTimerType(Qt::PreciseTimer);
  connect(&idleTimer_, &QTimer::timeout, this, [this] {
    fail(QNetworkReply::OperationCanceledError,
         QStringLiteral("The server did not answer for %1 s").arg(seconds(idle_)));
  });
}

HttpTransfer::~HttpTransfer() {
  // The socket is a child, so ~QObject deletes it after this class's members are gone. Aborting
  // here closes it while its slots can still use them.
  if (socket_) socket_->abort();
}

void HttpTransfer::start() {
  const bool encrypted = request_.url.scheme() == QLatin1String("https");
  const QString host = request_.url.host();
  const quint16 port = quint16(request_.url.port(encrypted ? 443 : 80));
  if (encrypted) {
    auto* socket = new QSslSocket(this);
    socket_ = socket;
    // The errors are noted, not ignored, so the handshake still fails and socketFailed() can then
    // name them.
    connect(socket, &QSslSocket::sslErrors, this, [this](const QList<QSslError>& errors) {
      for (const QSslError& error : errors) sslErrors_.append(error.errorString());
    });
    // Not connected(), which comes before the handshake: the request waits until the channel is
    // encrypted.
    connect(socket, &QSslSocket::encrypted, this, &HttpTransfer::sendRequest);
  } else {
    socket_ = new QTcpSocket(this);
    connect(socket_, &QAbstractSocket::connected, this, &HttpTransfer::sendRequest);
  }
  socket_->setReadBufferSize(kSocketBufferBytes);
  connect(socket_, &QIODevice::readyRead, this, &HttpTransfer::readArrived);
  // Progress in sending counts too, so a long upload to a server that is silent meanwhile does not
  // run into the idle limit.
  connect(socket_, &QIODevice::bytesWritten, this, [this] { idleTimer_.start(idle_); });
  connect(socket_, &QAbstractSocket::errorOccurred, this, &HttpTransfer::socketFailed);
  // Started before the lookup, so a connection that never comes about times out as well.
  idleTimer_.start(idle_);
  if (encrypted) {
    static_cast<QSslSocket*>(socket_)->connectToHostEncrypted(host, port);
  } else {
    socket_->connectToHost(host, port);
  }
}

QByteArray HttpTransfer::requestBytes() const {
  const QUrl& url = request_.url;
  QByteArray target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
  // An address without a path gives an empty target or one like "?q=1", which becomes "/?q=1".
  if (!target.startsWith('/')) target.prepend('/');
  QByteArray bytes = request_.method + ' ' + target + " HTTP/1.1\r\n";
  // The authority keeps a stated port, which belongs in Host, while user name and password are
  // left out.
  bytes += "Host: " + url.adjusted(QUrl::RemoveUserInfo).authority(QUrl::FullyEncoded).toLatin1() + "\r\n";
  for (const auto& [name, value] : request_.headers) bytes += name + ": " + value + "\r\n";
  // Sent for an empty body too, as 0, so the server does not wait for one.
  if (request_.method == "POST") bytes += "Content-Length: " + QByteArray::number(request_.body.size()) + "\r\n";
  bytes += "\r\n";
  // Appended for any method, so a GET must come with an empty body: no length would announce it.
  return bytes + request_.body;
}

void HttpTransfer::sendRequest() {
  idleTimer_.start(idle_);
  socket_->write(requestBytes());
}

void HttpTransfer::readArrived() {
  if (finished_) return;
  idleTimer_.start(idle_);
  // finished_ is tested again after each piece, because finishIfOver() may have closed the socket.
  while (socket_->bytesAvailable() > 0 && !finished_) {
    response_.read(socket_->read(kSocketBufferBytes));
    finishIfOver();
  }
}

void HttpTransfer::finishIfOver() {
  using State = HttpResponseReader::State;
  using Failure = HttpResponseReader::Failure;
  const HttpResponseReader::Limits& limits = response_.limits();
  switch (response_.state()) {
    case State::Head:
      return;
    case State::Body:
    case State::Done: {
      // Content codings were not asked for, so none is undone: a body in
      // one is no response we can read.
      const QByteArray coding = response_.header("Content-Encoding").trimmed().toLower();
      // Reached with the first piece that completes the head, so a coded body is refused before
      // the rest of it is read.
      if (!coding.isEmpty() && coding != "identity") {
        return fail(QNetworkReply::ProtocolFailure,
                    QStringLiteral("The response is compressed (%1), which was not asked for")
                        .arg(QString::fromLatin1(coding.left(20))));
      }
      if (response_.state() == State::Done) end(QNetworkReply::NoError, {});
      return;
    }
    case State::Failed:
      switch (response_.failure()) {
        case Failure::HeadTooLarge:
          return fail(
              QNetworkReply::OperationCanceledError,
              QStringLiteral("The response's header is larger than %1 KiB").arg(kibibytes(limits.maxHeadBytes)));
        case Failure::BodyTooLarge:
          // The reader reports BodyTooLarge only where a body limit is set, so there is a value to
          // read here.
          return fail(QNetworkReply::OperationCanceledError,
                      QStringLiteral("The response is larger than %1 MiB").arg(mebibytes(*limits.maxBodyBytes)));
        case Failure::Malformed:
        case Failure::None:
          return fail(QNetworkReply::ProtocolFailure, QStringLiteral("The server's response is not valid HTTP"));
      }
  }
}

void HttpTransfer::socketFailed(QAbstractSocket::SocketError error) {
  if (finished_) return;
  // Not a failure in itself: for a body without a stated length, the close is its proper end.
  if (error == QAbstractSocket::RemoteHostClosedError) {
    // What the server sent before it closed is still to be read.
    readArrived();
    if (finished_) return;
    // Must come after the last bytes are read and before the state is judged, as it turns such a
    // body into a whole one.
    response_.endOfStream();
    finishIfOver();
    if (finished_) return;
    // Also the case when the head broke off midway.
    if (response_.state() == HttpResponseReader::State::Head) {
      return fail(QNetworkReply::RemoteHostClosedError,
                  QStringLiteral("The server closed the connection before answering"));
    }
    return fail(QNetworkReply::RemoteHostClosedError,
                QStringLiteral("The server closed the connection before the response ended"));
  }
  switch (error) {
    case QAbstractSocket::HostNotFoundError:
      return fail(QNetworkReply::HostNotFoundError, QStringLiteral("Host %1 not found").arg(request_.url.host()));
    case QAbstractSocket::ConnectionRefusedError:
      return fail(QNetworkReply::ConnectionRefusedError, QStringLiteral("Connection refused"));
    case QAbstractSocket::SslHandshakeFailedError:
      // Without certificate errors the socket's own description has to do.
      return fail(QNetworkReply::SslHandshakeFailedError,
                  QStringLiteral("SSL handshake failed: %1")
                      .arg(sslErrors_.isEmpty() ? socket_->errorString() : sslErrors_.join(QStringLiteral("; "))));
    default:
      return fail(QNetworkReply::UnknownNetworkError, socket_->errorString());
  }
}

void HttpTransfer::fail(QNetworkReply::NetworkError error, const QString& text) { end(error, text); }

void HttpTransfer::end(QNetworkReply::NetworkError error, const QString& text) {
  if (finished_) return;
  // Set before the abort below, so a signal that the socket raises during it changes nothing.
  finished_ = true;
  error_ = error;
  errorText_ = text;
  idleTimer_.stop();
  // Closed at once: nothing more is read, and a server that may have
  // stored a request is never sent it again.
  if (socket_) socket_->abort();
  // Queued, so whoever waits is not resumed inside a socket signal or inside fail(). With this
  // object as context, the call is dropped if the object is deleted first.
  QMetaObject::invokeMethod(
      this, [this] { Q_EMIT finished(); }, Qt::QueuedConnection);
}

}  // namespace skyquill
