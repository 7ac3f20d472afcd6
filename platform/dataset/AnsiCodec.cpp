#include "AnsiCodec.h"

#include <array>
#include <iconv.h>
#include <stdexcept>
#include <vector>

namespace {

// The code page as two tables, read once from iconv: byte -> character, character -> byte.
// Names are converted on every lookup, so a table beats an iconv call per value.
class CodePage {
public:
    CodePage()
    {
        iconv_t cd = iconv_open("UTF-16LE", "WINDOWS-1251");
        if (cd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv cannot convert from WINDOWS-1251");
        for (int byte = 0; byte < 256; ++byte) {
            char in = static_cast<char>(byte);
            char out[4] = {};
            char* src = &in;
            char* dst = out;
            size_t srcLeft = 1;
            size_t dstLeft = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1)
                || dst - out != 2) {
                m_toUnicode[static_cast<size_t>(byte)] = u'?';
                continue;
            }
            const char16_t c = static_cast<char16_t>(static_cast<unsigned char>(out[0])
                                                     | (static_cast<unsigned char>(out[1]) << 8));
            m_toUnicode[static_cast<size_t>(byte)] = c;
            m_toByte[c] = static_cast<char>(byte);
        }
        iconv_close(cd);
    }

    QByteArray encode(const QString& text) const
    {
        QByteArray bytes(text.size(), Qt::Uninitialized);
        char* out = bytes.data();
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text.at(i).unicode();
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ++i; // one character outside the code page, whatever its two halves
            *out++ = m_toByte[c];
        }
        bytes.truncate(out - bytes.data());
        return bytes;
    }

    QString decode(const QByteArray& bytes) const
    {
        QString text(bytes.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            text[i] = QChar(m_toUnicode[static_cast<unsigned char>(bytes[i])]);
        return text;
    }

private:
    std::array<char16_t, 256> m_toUnicode{};
    // By UTF-16 unit; '?' where the code page has no byte for it.
    std::vector<char> m_toByte = std::vector<char>(0x10000, '?');
};

const CodePage& windows1251()
{
    static const CodePage codePage;
    return codePage;
}

} // namespace

namespace AnsiCodec {

QByteArray encode(const QString& text)
{
    return windows1251().encode(text);
}

QString decode(const QByteArray& bytes)
{
    return windows1251().decode(bytes);
}

} // namespace AnsiCodec
