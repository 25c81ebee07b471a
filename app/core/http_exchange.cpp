#include "core/http_exchange.h"

#include <QIODevice>
#include <QNetworkAccessManager>
#include <QTimer>
#include <QUrl>
#include <QtGlobal>

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTimer>

#include <algorithm>
#include <cstring>

namespace skyquill {
namespace {

// Hands a request body to Qt once. Qt sends a request again when its
// connection drops before the reply begins, and it can only do so with a body
// it can rewind: this one refuses to, so the request fails instead. (A body
// that the server may have stored must never reach it twice.)
class OneShotBody final : public QIODevice {
 public:
  explicit OneShotBody(QByteArray bytes) : bytes_(std::move(bytes)) { open(QIODevice::ReadOnly); }

  bool isSequential() const override { return true; }
  bool reset() override { return false; }
  qint64 bytesAvailable() const override { return qint64(bytes_.size()) - sent_ + QIODevice::bytesAvailable(); }
  qint64 size() const override { return bytes_.size(); }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    const qint64 n = std::min(maxSize, qint64(bytes_.size()) - sent_);
    if (n <= 0) return sent_ >= bytes_.size() ? -1 : 0;
    std::memcpy(data, bytes_.constData() + sent_, size_t(n));
    sent_ += n;
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QByteArray bytes_;
  qint64 sent_ = 0;
};

// How much of a body Qt may hold before we have taken it: with a read buffer
// Qt stops reading the socket while it is full, so a large body never piles
// up in memory faster than it is checked against the limit.
constexpr qint64 kReadBufferBytes = 256 * 1024;

// Well below Qt's default of 50.
constexpr int kMaxRedirects = 5;

QString megabytes(qint64 bytes) { return QString::number(double(bytes) / (1024.0 * 1024.0), 'g', 3); }

}  // namespace

bool isReservedInvalidHost(const QString& host) {
  QString name = host.toLower();
  while (name.endsWith(u'.')) name.chop(1);  // a fully qualified name
  return name == QLatin1String("invalid") || name.endsWith(QLatin1String(".invalid"));
}

HttpExchanges::HttpExchanges(int maxInFlight, WhenFull whenFull, Limits limits)
    : maxInFlight_(maxInFlight), whenFull_(whenFull), limits_(limits) {}

QCoro::Task<std::optional<HttpReply>> HttpExchanges::send(QNetworkRequest request, HttpMethod method, QByteArray body) {
  if (isReservedInvalidHost(request.url().host())) {
    co_return HttpReply{.error = QNetworkReply::HostNotFoundError,
                        .errorText = QStringLiteral("Host %1 not found").arg(request.url().host())};
  }
  if (inFlight() >= maxInFlight_) {
    if (whenFull_ == WhenFull::RefuseNew) co_return std::nullopt;
    const std::shared_ptr<Transfer> oldest = inFlight_.front();
    inFlight_.pop_front();
    oldest->ending = Ending::GaveWay;
    if (oldest->reply) oldest->reply->abort();  // its task ends before abort() returns to us
  }
  const auto transfer = std::make_shared<Transfer>();
  inFlight_.push_back(transfer);

  const Limits limits = limits_;
  request.setTransferTimeout(int(limits.idle.count()));
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setMaximumRedirectsAllowed(kMaxRedirects);
  // Destroyed after the manager, which may still read it until then.
  OneShotBody upload(body);
  auto manager = std::make_unique<QNetworkAccessManager>();
  QNetworkReply* reply = nullptr;  // owned by the manager
  if (method == HttpMethod::Post) {
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    reply = manager->post(request, &upload);
  } else {
    reply = manager->get(request);
  }
  transfer->reply = reply;
  reply->setReadBufferSize(kReadBufferBytes);

  QByteArray received;
  const auto endWith = [transfer, reply](Ending ending) {
    if (transfer->ending != Ending::Open) return;
    transfer->ending = ending;
    reply->abort();
  };
  if (limits.maxBodyBytes) {
    const qint64 maxBytes = *limits.maxBodyBytes;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maxBytes, endWith] {
      const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
      if (announced.isValid() && announced.toLongLong() > maxBytes) endWith(Ending::TooLarge);
    });
  }
  QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, &received, limits, endWith] {
    if (!reply->isOpen()) return;
    received += reply->readAll();
    if (limits.maxBodyBytes && received.size() > *limits.maxBodyBytes) endWith(Ending::TooLarge);
  });
  QTimer wholeLimit;
  if (limits.whole) {
    wholeLimit.setSingleShot(true);
    wholeLimit.setTimerType(Qt::PreciseTimer);
    QObject::connect(&wholeLimit, &QTimer::timeout, reply, [endWith] { endWith(Ending::TooLong); });
    wholeLimit.start(*limits.whole);
  }

  co_await reply;
  wholeLimit.stop();
  inFlight_.remove(transfer);

  HttpReply kept;
  kept.error = reply->error();
  kept.errorText = reply->errorString();
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  kept.status = status.isValid() ? status.toInt() : 0;
  kept.contentType = reply->rawHeader("Content-Type");
  // An aborted reply is closed, and reading a closed one makes Qt warn.
  if (transfer->ending == Ending::Open && reply->isOpen()) {
    received += reply->readAll();
    kept.body = std::move(received);
  }
  switch (transfer->ending) {
    case Ending::TooLarge:
      kept.errorText = QStringLiteral("The response is larger than %1 MiB").arg(megabytes(*limits.maxBodyBytes));
      break;
    case Ending::TooLong:
      kept.errorText = QStringLiteral("The response took longer than %1 s").arg(double(limits.whole->count()) / 1000.0);
      break;
    case Ending::Open:
      // Qt's transfer timeout is the only other abort.
      if (kept.error == QNetworkReply::OperationCanceledError) {
        kept.errorText = QStringLiteral("The server did not answer for %1 s").arg(double(limits.idle.count()) / 1000.0);
      } else if (kept.error == QNetworkReply::ContentReSendError) {
        kept.error = QNetworkReply::RemoteHostClosedError;
        kept.errorText = QStringLiteral("The server closed the connection before answering");
      }
      break;
    case Ending::GaveWay:
      break;
  }

  // We are resumed inside the reply's finished() signal, where the reply
  // must not be deleted: leave the signal first, then close the client.
  co_await QCoro::sleepFor(std::chrono::milliseconds(0));
  manager.reset();
  if (transfer->ending == Ending::GaveWay) co_return std::nullopt;
  co_return kept;
}

}  // namespace skyquill
