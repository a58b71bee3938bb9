/*
 * Plays looping buffers through Qt Multimedia by letting a QAudioSink pull bytes from a ring that
 * starts over at its end. The player writes fresh bytes straight into that ring from its timer
 * ticks, ahead of the position PlayCursor works out: the bytes read so far less those still queued
 * in the sink. Opening the output comes first and may give none; the device then pairs a sink with
 * a ring for each buffer.
 */
#include "platform/sound/qt/QtAudioDevice.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QTimer>
#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <vector>

namespace tessarin {

namespace {

// The ring the sink pulls from, round and round, as long as it plays.
class TRingReader final : public QIODevice {
public:
  explicit TRingReader(uint32_t size) : FRing(size, 0) {}
  bool isSequential() const override { return true; }
  qint64 bytesAvailable() const override { return qint64(FRing.size()) + QIODevice::bytesAvailable(); }

  std::vector<uint8_t>& Ring() { return FRing; }
  uint64_t ReadTotal() const { return FReadTotal; }
  void SetReadTotal(uint64_t total) { FReadTotal = total; }

protected:
  // Copies in pieces that stop at the ring's end: in a ring of 1000 bytes with 900 read, a request
  // for 300 takes 100 from offset 900, then 200 from offset 0. The ring must not be empty, or the
  // modulo divides by zero.
  qint64 readData(char* data, qint64 maxSize) override {
    qint64 done = 0;
    const uint64_t size = FRing.size();
    while (done < maxSize) {
      const uint64_t at = FReadTotal % size;
      const uint64_t piece = std::min<uint64_t>(uint64_t(maxSize - done), size - at);
      std::memcpy(data + done, FRing.data() + at, piece);
      done += qint64(piece);
      FReadTotal += piece;
    }
    return done;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

private:
  std::vector<uint8_t> FRing;
  // Counts on past the ring's size instead of wrapping, so that PlayCursor can subtract the queued
  // bytes across the ring's start.
  uint64_t FReadTotal = 0;
};

class TQtAudioBuffer final : public IAudioBuffer {
public:
  TQtAudioBuffer(const QAudioDevice& device, const QAudioFormat& format, uint32_t size)
      : FSink(device, format), FReader(size), FBytesPerFrame(uint32_t(std::max(format.bytesPerFrame(), 1))) {
    FReader.open(QIODevice::ReadOnly);
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
      if (FTick) {
        // Runs a copy, because the tick may call StopRefill, which clears FTick while it would
        // still be running.
        const auto tick = FTick;
        tick();
      }
    });
  }
  ~TQtAudioBuffer() override {
    FTimer.stop();
    // The sink must let go of the reader here: FReader is declared after FSink and so is destroyed
    // before it.
    FSink.stop();
  }

  uint32_t Size() const override { return uint32_t(FReader.Ring().size()); }
  uint32_t PlayCursor() const override {
    // What the sink has taken but not yet played lies between our read position and the ear.
    const uint64_t queued = uint64_t(std::max<qsizetype>(FSink.bufferSize() - FSink.bytesFree(), 0));
    const uint64_t read = FReader.ReadTotal();
    // With 2100 bytes read, 300 queued and a ring of 1000, byte 1800 is heard, which is offset
    // 800.
    const uint64_t heard = read > queued ? read - queued : 0;
    return uint32_t(heard % FReader.Ring().size());
  }
  void Write(uint32_t offset, const uint8_t* data, uint32_t count) override {
    std::memcpy(FReader.Ring().data() + offset, data, count);
  }
  // Rounds down to a whole frame so that channels and sample bytes stay aligned: with 4 bytes a
  // frame, 1003 becomes 1000.
  void SetCurrentPosition(uint32_t offset) override { FReader.SetReadTotal(offset - offset % FBytesPerFrame); }
  void PlayLooping() override { FSink.start(&FReader); }
  void Stop() override { FSink.stop(); }
  void StartRefill(int32_t intervalMs, std::function<void()> tick) override {
    FTick = std::move(tick);
    FTimer.start(intervalMs);
  }
  void StopRefill() override {
    FTimer.stop();
    FTick = nullptr;
  }

private:
  mutable QAudioSink FSink;
  mutable TRingReader FReader;
  uint32_t FBytesPerFrame;
  QTimer FTimer;
  std::function<void()> FTick;
};

class TQtAudioDevice final : public IAudioDevice {
public:
  explicit TQtAudioDevice(QAudioDevice device) : FDevice(std::move(device)) {}

  std::unique_ptr<IAudioBuffer> CreateBuffer(const TWaveFormat& wave, uint32_t size) override {
    QAudioFormat format;
    format.setSampleRate(int(wave.SamplesPerSec));
    format.setChannelCount(wave.Channels);
    // Tag 3 is tested before the depth, because a 32-bit depth alone selects Int32.
    if (wave.FormatTag == 3)
      format.setSampleFormat(QAudioFormat::Float);
    else if (wave.BitsPerSample == 8)
      format.setSampleFormat(QAudioFormat::UInt8);
    else if (wave.BitsPerSample == 16)
      format.setSampleFormat(QAudioFormat::Int16);
    else if (wave.BitsPerSample == 32)
      format.setSampleFormat(QAudioFormat::Int32);
    else
      return nullptr;
    if (!FDevice.isFormatSupported(format) || size == 0) return nullptr;
    return std::make_unique<TQtAudioBuffer>(FDevice, format, size);
  }

private:
  QAudioDevice FDevice;
};

// Set while OpenQtAudioDevice queries the output, so that other messages still reach the handler
// installed before.
QtMessageHandler PreviousHandler = nullptr;

// Without a sound server the media backend complains once on the console; having no output is
// normal here (servers, CI) and the program is silent then, so that complaint is dropped.
void DropSoundServerComplaints(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.startsWith(QLatin1String("PulseAudioService:"))) return;
  if (PreviousHandler) PreviousHandler(type, context, message);
}

}  // namespace

std::unique_ptr<IAudioDevice> OpenQtAudioDevice() {
  PreviousHandler = qInstallMessageHandler(DropSoundServerComplaints);
  QAudioDevice device = QMediaDevices::defaultAudioOutput();
  qInstallMessageHandler(PreviousHandler);
  PreviousHandler = nullptr;
  if (device.isNull()) return nullptr;
  return std::make_unique<TQtAudioDevice>(std::move(device));
}

}  // namespace tessarin
