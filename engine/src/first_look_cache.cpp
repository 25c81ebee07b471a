#include "first_look_cache.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcessEnvironment>
#include <QQuickWindow>
#include <QScreen>
#include <QStandardPaths>
#include <QThreadPool>
#include <QtEndian>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if __has_include(<elf.h>)
#include <elf.h>
#endif

#include "platform/own_files.h"
#ifdef Q_OS_UNIX
#include "platform/user_folders.h"
#endif

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace skyquill::engine {

namespace {

constexpr char kFilePrefix[] = "first-look-";
constexpr char kFileSuffix[] = ".frame";

// A kept frame is a header of 64 bytes followed by its pixels as they are in
// memory (32-bit, 0xffRRGGBB). The header, little-endian: the magic, the
// width, the height and the bytes per line (32-bit words), the key of the
// look (32 bytes), the checksum of the pixels (64 bits) and 8 bytes of zero.
// Decoding a compressed image would cost a start more than reading these
// 3.5 MB from the page cache.
constexpr quint32 kMagic = 0x33465153;  // "SQF3"
constexpr qsizetype kKeyBytes = 32;
constexpr qsizetype kHeaderBytes = 64;

struct Header {
  quint32 magic = 0, width = 0, height = 0, bytesPerLine = 0;
  QByteArray key;
  quint64 checksum = 0;
};

QByteArray encodeHeader(const Header& header) {
  QByteArray bytes(kHeaderBytes, '\0');
  char* out = bytes.data();
  qToLittleEndian(header.magic, out);
  qToLittleEndian(header.width, out + 4);
  qToLittleEndian(header.height, out + 8);
  qToLittleEndian(header.bytesPerLine, out + 12);
  std::memcpy(out + 16, header.key.constData(), std::min(header.key.size(), kKeyBytes));
  qToLittleEndian(header.checksum, out + 48);
  return bytes;
}

Header decodeHeader(const char* in) {
  Header header;
  header.magic = qFromLittleEndian<quint32>(in);
  header.width = qFromLittleEndian<quint32>(in + 4);
  header.height = qFromLittleEndian<quint32>(in + 8);
  header.bytesPerLine = qFromLittleEndian<quint32>(in + 12);
  header.key = QByteArray(in + 16, kKeyBytes);
  header.checksum = qFromLittleEndian<quint64>(in + 48);
  return header;
}

// The graphics API the window draws with: its adaptation's own (the software
// renderer's) or else the one Qt would pick for it.
int graphicsApiOf(const QQuickWindow& window) {
  const QSGRendererInterface* renderer = window.rendererInterface();
  return static_cast<int>(renderer != nullptr ? renderer->graphicsApi() : QQuickWindow::graphicsApi());
}

quint64 rotateLeft(quint64 value, int bits) { return (value << bits) | (value >> (64 - bits)); }

#if __has_include(<elf.h>)
// The build ID that the linker wrote into an ELF file (its GNU build-id
// note, a digest of the linked content), or empty when the file has none:
// a few hundred bytes read instead of the whole file.
QByteArray elfBuildId(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  Elf64_Ehdr header{};
  if (file.read(reinterpret_cast<char*>(&header), sizeof header) != qint64{sizeof header} ||
      std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
      header.e_ident[EI_DATA] != (Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? ELFDATA2LSB : ELFDATA2MSB) ||
      header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phnum == 0 || header.e_phnum > 256)
    return {};
  std::vector<Elf64_Phdr> segments(header.e_phnum);
  const qint64 segmentBytes = qint64{header.e_phnum} * qint64{sizeof(Elf64_Phdr)};
  if (!file.seek(static_cast<qint64>(header.e_phoff)) ||
      file.read(reinterpret_cast<char*>(segments.data()), segmentBytes) != segmentBytes)
    return {};
  for (const Elf64_Phdr& segment : segments) {
    if (segment.p_type != PT_NOTE || segment.p_filesz > (1u << 16) || !file.seek(qint64(segment.p_offset))) continue;
    std::vector<char> notes(static_cast<std::size_t>(segment.p_filesz));
    if (file.read(notes.data(), qint64(notes.size())) != qint64(notes.size())) continue;
    const auto noteBytes = static_cast<qsizetype>(notes.size());
    // Each note: name size, content size, type, then the name and the
    // content, each padded to 4 bytes.
    for (qsizetype at = 0; at + qsizetype{sizeof(Elf64_Nhdr)} <= noteBytes;) {
      Elf64_Nhdr note{};
      std::memcpy(&note, notes.data() + at, sizeof note);
      const qsizetype name = at + qsizetype{sizeof note};
      const qsizetype content = name + ((qsizetype{note.n_namesz} + 3) & ~qsizetype{3});
      const qsizetype next = content + ((qsizetype{note.n_descsz} + 3) & ~qsizetype{3});
      if (note.n_namesz > noteBytes || note.n_descsz > noteBytes || next > noteBytes) break;
      if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 && note.n_descsz > 0 &&
          std::memcmp(notes.data() + name, "GNU", 4) == 0)
        return QByteArray(notes.data() + content, qsizetype{note.n_descsz});
      at = next;
    }
  }
  return {};
}
#else
QByteArray elfBuildId(const QString&) { return {}; }
#endif

quint64 fileChecksum(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return 0;
  const qint64 size = file.size();
  if (size <= 0) return 0;
  if (const uchar* mapped = file.map(0, size)) return contentChecksum(mapped, size);
  return contentChecksum(file.readAll().constData(), size);
}

std::filesystem::path nativePath(const QString& path) {
#ifdef Q_OS_WIN
  return std::filesystem::path(QDir::toNativeSeparators(path).toStdWString());
#else
  return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

}  // namespace

quint64 contentChecksum(const void* data, qsizetype size) {
  // Eight 64-bit lanes over 64-byte stripes: each word, mixed with a lane
  // constant, adds the product of its two halves to its own lane and itself
  // to its neighbour's, so that a change of any one word always changes a
  // lane. With SSE2 that is seven instructions for 16 bytes.
  constexpr quint64 k1 = 0x9E3779B185EBCA87ULL;
  constexpr quint64 k2 = 0xC2B2AE3D27D4EB4FULL;
  constexpr quint64 k3 = 0x165667B19E3779F9ULL;
  constexpr std::array<quint64, 8> laneKeys{0xBE4BA423396CFEB8ULL, 0x1CAD21F72C81017CULL, 0xDB979083E96DD4DEULL,
                                            0x1F67B3B7A4A44072ULL, 0x78E5C0CC4EE679CBULL, 0x2172FFCC7DD05A82ULL,
                                            0x8E2443F7744608B8ULL, 0x4C263A81E69035E0ULL};
  const auto* bytes = static_cast<const uchar*>(data);
  std::array<quint64, 8> lanes{k1, k2, k3, k1 ^ k2, k2 ^ k3, k1 ^ k3, k1 + k2, k2 + k3};
  const qsizetype stripes = size / 64;
#if defined(__SSE2__) && Q_BYTE_ORDER == Q_LITTLE_ENDIAN
  __m128i sums[4], keys[4];
  for (int pair = 0; pair < 4; ++pair) {
    sums[pair] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes.data() + 2 * pair));
    keys[pair] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(laneKeys.data() + 2 * pair));
  }
  for (qsizetype stripe = 0; stripe < stripes; ++stripe) {
    const uchar* at = bytes + stripe * 64;
    for (int pair = 0; pair < 4; ++pair) {
      const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * pair));
      const __m128i mixed = _mm_xor_si128(words, keys[pair]);
      const __m128i product = _mm_mul_epu32(mixed, _mm_shuffle_epi32(mixed, _MM_SHUFFLE(0, 3, 0, 1)));
      sums[pair] = _mm_add_epi64(sums[pair], _mm_add_epi64(product, _mm_shuffle_epi32(words, _MM_SHUFFLE(1, 0, 3, 2))));
    }
  }
  for (int pair = 0; pair < 4; ++pair)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes.data() + 2 * pair), sums[pair]);
#else
  for (qsizetype stripe = 0; stripe < stripes; ++stripe) {
    const uchar* at = bytes + stripe * 64;
    for (int lane = 0; lane < 8; lane += 2) {
      quint64 words[2];
      std::memcpy(words, at + 8 * lane, 16);
      for (int half = 0; half < 2; ++half) {
        const quint64 word = qFromLittleEndian(words[half]);
        const quint64 other = qFromLittleEndian(words[1 - half]);
        const quint64 mixed = word ^ laneKeys[lane + half];
        lanes[lane + half] += (mixed & 0xffffffffULL) * (mixed >> 32) + other;
      }
    }
  }
#endif
  quint64 hash = static_cast<quint64>(size) * k3;
  for (quint64 lane : lanes) hash = (hash ^ (rotateLeft(lane * k2, 31) * k1)) * k1 + k3;
  for (qsizetype at = stripes * 64; at < size; ++at) hash = rotateLeft(hash ^ (bytes[at] * k3), 11) * k1;
  hash ^= hash >> 33;
  hash *= k2;
  hash ^= hash >> 29;
  hash *= k3;
  hash ^= hash >> 32;
  return hash;
}

QImage opaqueFrame(QImage frame) {
  const QImage::Format format = frame.format();
  if (format == QImage::Format_RGB32 || frame.isNull()) return frame;
  const bool argb = format == QImage::Format_ARGB32_Premultiplied || format == QImage::Format_ARGB32;
  const bool rgba = Q_BYTE_ORDER == Q_LITTLE_ENDIAN &&
                    (format == QImage::Format_RGBA8888_Premultiplied || format == QImage::Format_RGBA8888);
  if (!argb && !rgba) return std::move(frame).convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < frame.height(); ++y) {
    const auto* line = reinterpret_cast<const quint32*>(frame.constScanLine(y));
    for (int x = 0; x < frame.width(); ++x)
      if ((line[x] >> 24) != 0xff) return std::move(frame).convertToFormat(QImage::Format_RGB32);
  }
  if (rgba) {
    // Bytes R, G, B, A: as a little-endian word 0xAABBGGRR; red and blue
    // trade places.
    for (int y = 0; y < frame.height(); ++y) {
      auto* line = reinterpret_cast<quint32*>(frame.scanLine(y));
      for (int x = 0; x < frame.width(); ++x) {
        const quint32 pixel = line[x];
        line[x] = (pixel & 0xff00ff00u) | ((pixel & 0xffu) << 16) | ((pixel >> 16) & 0xffu);
      }
    }
  }
  frame.reinterpretAsFormat(QImage::Format_RGB32);
  return frame;
}

QString firstLookCacheFolder() {
  const QString program = QCoreApplication::applicationName();
  if (program.isEmpty()) return {};
#ifdef Q_OS_UNIX
  // A relative $XDG_CACHE_HOME is ignored, as the base directory rules say.
  QString base = qEnvironmentVariable("XDG_CACHE_HOME");
  if (!QDir::isAbsolutePath(base)) {
    const std::optional<std::filesystem::path> home = skyquill::platform::homeFolder();
    if (!home) return {};
    base = QDir(QFile::decodeName(home->c_str())).filePath(QStringLiteral(".cache"));
  }
  return QDir::cleanPath(QDir(base).filePath(program));
#else
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
  return QDir::isAbsolutePath(folder) ? QDir::cleanPath(folder) : QString();
#endif
}

FirstLookSlot firstLookSlot(const QQuickWindow& window, const QString& installation, const QStringList& identityFiles,
                            const QByteArray& lookKey) {
  const QString folder = firstLookCacheFolder();
  if (folder.isEmpty()) return {};
  const qreal ratio = window.devicePixelRatio();
  const QSize pixelSize = window.size() * ratio;

  QCryptographicHash key(QCryptographicHash::Sha256);
  auto add = [&key](const QByteArray& part) {
    key.addData(QByteArray::number(part.size()) + ':');
    key.addData(part);
  };
  add(QByteArrayLiteral("first look 2"));
  add(QByteArray(qVersion()));
  const int api = graphicsApiOf(window);
  add(QByteArray::number(api));
  add(QByteArray::number(pixelSize.width()) + 'x' + QByteArray::number(pixelSize.height()));
  add(QByteArray::number(ratio, 'g', 9));
  if (const QScreen* screen = window.screen()) {
    add(QByteArray::number(screen->logicalDotsPerInchX(), 'g', 9) + ',' +
        QByteArray::number(screen->logicalDotsPerInchY(), 'g', 9));
    add(QByteArray::number(screen->devicePixelRatio(), 'g', 9));
  }
  // What Qt takes from the environment for scaling, fonts, the style and
  // the scene graph; a variable that changes nothing only costs a redraw.
  QStringList qtSettings;
  const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const QString& name : environment.keys())
    if (name.startsWith(QLatin1String("QT_")) || name.startsWith(QLatin1String("QSG_")))
      qtSettings.push_back(name + QLatin1Char('=') + environment.value(name));
  qtSettings.sort();
  for (const QString& setting : qtSettings) add(setting.toUtf8());
  for (const QString& path : identityFiles) {
    add(path.toUtf8());
    // A program or library carries the digest of its content; other files
    // (the fonts) are read whole.
    const QByteArray buildId = elfBuildId(path);
    add(buildId.isEmpty() ? "content " + QByteArray::number(fileChecksum(path), 16) : "build-id " + buildId.toHex());
  }
  add(lookKey);

  // One frame per installation and renderer.
  const QByteArray where =
      QCryptographicHash::hash(QFileInfo(installation).absoluteFilePath().toUtf8(), QCryptographicHash::Sha256)
          .toHex()
          .left(16);
  const QString name = QLatin1String(kFilePrefix) + QString::number(api) + QLatin1Char('.') +
                       QString::fromLatin1(where) + QLatin1String(kFileSuffix);
  return {QDir(folder).filePath(name), key.result()};
}

QImage loadFirstLook(const FirstLookSlot& slot, const QSize& pixelSize) {
  if (slot.file.isEmpty() || pixelSize.isEmpty()) return {};
  const auto width = static_cast<quint32>(pixelSize.width());
  const auto height = static_cast<quint32>(pixelSize.height());
  const qint64 pixelBytes = qint64{width} * 4 * height;
  QImage frame(pixelSize, QImage::Format_RGB32);
  if (frame.isNull() || frame.bytesPerLine() != qsizetype{width} * 4) return {};
  std::array<char, kHeaderBytes> headerBytes{};
  // Never through a link, never waiting for a FIFO's writer.
  const skyquill::platform::FileRead read = skyquill::platform::readOwnFileExactly(
      nativePath(slot.file),
      {std::span<char>(headerBytes), std::span<char>(reinterpret_cast<char*>(frame.bits()), std::size_t(pixelBytes))});
  if (read.outcome != skyquill::platform::ReadOutcome::kRead) return {};
  const Header header = decodeHeader(headerBytes.data());
  if (header.magic != kMagic || header.width != width || header.height != height || header.bytesPerLine != width * 4 ||
      header.key != slot.key || header.checksum != contentChecksum(frame.constBits(), pixelBytes))
    return {};
  return frame;
}

void storeFirstLook(const FirstLookSlot& slot, const QImage& frame) {
  if (slot.file.isEmpty() || frame.isNull()) return;
  QThreadPool::globalInstance()->start([slot, frame] {
    const QFileInfo target(slot.file);
    const QString folder = target.absolutePath();
    // The window is opaque: no alpha channel, so that the kept frame loads
    // in the form the window is given it.
    const QImage opaque = frame.convertToFormat(QImage::Format_RGB32);
    Header header;
    header.magic = kMagic;
    header.width = static_cast<quint32>(opaque.width());
    header.height = static_cast<quint32>(opaque.height());
    header.bytesPerLine = static_cast<quint32>(opaque.bytesPerLine());
    header.key = slot.key;
    header.checksum = contentChecksum(opaque.constBits(), opaque.sizeInBytes());
    const QByteArray headerBytes = encodeHeader(header);
    // The cache folder is private, as the base directory rules say. What
    // else lies at the frame's name is replaced, never written through.
    if (!skyquill::platform::makeOwnFolder(nativePath(folder))) return;
    const std::size_t bytes = std::size_t(headerBytes.size()) + std::size_t(opaque.sizeInBytes());
    // A cache: made again when a crash loses it, so not forced to the disk.
    skyquill::platform::replaceOwnFile(
        nativePath(slot.file),
        {std::string_view(headerBytes.constData(), std::size_t(headerBytes.size())),
         std::string_view(reinterpret_cast<const char*>(opaque.constBits()), std::size_t(opaque.sizeInBytes()))},
        {bytes, false, false, true});
  });
}

void forgetFirstLook(const FirstLookSlot& slot) {
  if (!slot.file.isEmpty()) skyquill::platform::removeOwnFile(nativePath(slot.file));
}

}  // namespace skyquill::engine
