// The body of a multipart upload as a device that streams the parts from the caller's own
// buffers (no second copy of any file) and reports the fraction handed to the connection.
#pragma once

#include "core/net/query_map.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>
#include <functional>

class MultipartBody : public QIODevice {
 public:
  using Progress = std::function<void(double)>;
  struct File {
    QString name;
    QString filename;
    QByteArray bytes;
  };

  // Text fields first, in the order given, then one part per file; `chunkSize` bounds each read.
  MultipartBody(const QByteArray &boundary, const QueryMap &fields, const QList<File> &files, int chunkSize,
                Progress onProgress, QObject *parent = nullptr);

  bool isSequential() const override { return false; }
  qint64 size() const override { return total_; }
  bool seek(qint64 pos) override;
  bool reset() override { return seek(0); }

 protected:
  qint64 readData(char *data, qint64 maxlen) override;
  qint64 writeData(const char *, qint64) override { return -1; }

 private:
  QList<QByteArray> segments_;
  qint64 total_ = 0;
  int chunkSize_;
  Progress onProgress_;
  qint64 pos_ = 0;
  // Bytes handed out since the body was last rewound: a resend starts counting again.
  qint64 sent_ = 0;
};
