#include "ReportFile.h"

#include "ReplacingFile.h"
#include "ReportError.h"

#include <QFileInfo>
#include <QIODevice>
#include <optional>

namespace {

// Bytes gathered before they go to the disk: writers hand over a few bytes at a time.
constexpr qsizetype kChunkBytes = 64 * 1024;

// A write-only device in front of a ReplacingFile. A writer that does not look at what its writes
// return (the PDF writer does not) cannot be told of a refusal, so the first refusal is kept and
// every later write refused too; finish() throws it.
class ReplacingFileDevice : public QIODevice {
public:
    explicit ReplacingFileDevice(ReplacingFile& file) : m_file(file)
    {
        m_chunk.reserve(kChunkBytes);
        open(QIODevice::WriteOnly);
    }

    // Hands the rest to the file. Throws EFileError: the first refusal.
    void finish()
    {
        flushChunk();
        if (m_refusal)
            throw *m_refusal;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override
    {
        if (m_refusal)
            return -1;
        m_chunk.append(data, length);
        if (m_chunk.size() >= kChunkBytes)
            flushChunk();
        return m_refusal ? -1 : length;
    }

private:
    void flushChunk()
    {
        if (m_refusal || m_chunk.isEmpty())
            return;
        try {
            m_file.write(m_chunk);
        } catch (const EFileError& error) {
            m_refusal = error;
        }
        m_chunk.clear();
    }

    ReplacingFile& m_file;
    QByteArray m_chunk;
    std::optional<EFileError> m_refusal;
};

void writeWhole(const QString& path, const std::function<void(ReplacingFile&)>& writeTo)
{
    const QString target = QFileInfo(path).absoluteFilePath();
    try {
        ReplacingFile file(target);
        writeTo(file);
        file.replaceTarget();
    } catch (const EFileError& error) {
        throw EReportError(
            QStringLiteral("Не удалось записать файл «%1»: %2").arg(target, error.message()));
    }
}

} // namespace

namespace ReportFile {

void write(const QString& path, const QByteArray& contents)
{
    writeWhole(path, [&](ReplacingFile& file) { file.write(contents); });
}

void write(const QString& path, const std::function<void(QIODevice&)>& writeTo)
{
    writeWhole(path, [&](ReplacingFile& file) {
        ReplacingFileDevice device(file);
        writeTo(device);
        device.finish();
    });
}

} // namespace ReportFile
