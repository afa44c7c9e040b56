/*
 * Lays the whole upload out once, in the constructor, as a list of byte segments: part headers,
 * field values, file buffers and the closing boundary. Reads then treat that list as one run of
 * bytes starting at pos_, which seek can move back so that the same body is sent again.
 */
#include "core/net/multipart_body.h"

#include <algorithm>
#include <cstring>

namespace {

// Quotes a name for a Content-Disposition parameter; line breaks and quotes cannot end it early.
QByteArray quoteParameter(const QString &value) {
  QByteArray out = value.toUtf8();
  // Backslashes are doubled first; done later, that step would also double the one put before each
  // quote. The name a"b comes out as "a\"b".
  out.replace('\\', "\\\\").replace('"', "\\\"").replace('\r', "%0D").replace('\n', "%0A");
  return '"' + out + '"';
}

}  // namespace

MultipartBody::MultipartBody(const QByteArray &boundary, const QueryMap &fields, const QList<File> &files,
                             int chunkSize, Progress onProgress, QObject *parent)
    : QIODevice(parent), chunkSize_(qMax(1, chunkSize)), onProgress_(std::move(onProgress)) {
  for (const auto &[key, value] : fields) {
    segments_.append("--" + boundary + "\r\nContent-Disposition: form-data; name=" + quoteParameter(key) +
                     "\r\ncontent-type: text/plain; charset=utf-8\r\n\r\n" + value.toUtf8() + "\r\n");
  }
  for (const File &file : files) {
    segments_.append("--" + boundary + "\r\nContent-Disposition: form-data; name=" + quoteParameter(file.name) +
                     "; filename=" + quoteParameter(file.filename) +
                     "\r\ncontent-type: application/octet-stream\r\n\r\n");
    // Shares the caller's buffer: the file is never copied into the body.
    segments_.append(file.bytes);
    segments_.append(QByteArrayLiteral("\r\n"));
  }
  segments_.append("--" + boundary + "--\r\n");
  for (const QByteArray &segment : std::as_const(segments_)) total_ += segment.size();
}

bool MultipartBody::seek(qint64 pos) {
  if (pos < 0 || pos > total_) return false;
  pos_ = pos;
  sent_ = pos;
  return QIODevice::seek(pos);
}

qint64 MultipartBody::readData(char *data, qint64 maxlen) {
  // With 10 bytes in total, 8 read and a chunk size of 4, only 2 are wanted; at the end it is 0.
  const qint64 wanted = std::min<qint64>({maxlen, qint64(chunkSize_), total_ - pos_});
  if (wanted <= 0) return 0;
  qint64 copied = 0;
  qint64 start = 0;
  for (const QByteArray &segment : std::as_const(segments_)) {
    const qint64 end = start + segment.size();
    // Skips segments already read, and empty ones. From position 4, 3 wanted bytes over segments
    // of 5 and 3 take 1 from the first and 2 from the second.
    if (pos_ + copied < end) {
      const qint64 offset = pos_ + copied - start;
      const qint64 n = std::min(wanted - copied, end - (pos_ + copied));
      std::memcpy(data + copied, segment.constData() + offset, size_t(n));
      copied += n;
      if (copied == wanted) break;
    }
    start = end;
  }
  pos_ += copied;
  sent_ += copied;
  if (onProgress_ && total_ > 0) onProgress_(qBound(0.0, double(sent_) / double(total_), 1.0));
  return copied;
}
