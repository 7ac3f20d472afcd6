/*
 * Converts text between QString and single-byte WINDOWS-1251 through iconv, with UTF-8 as the
 * intermediate form. Both directions share one conversion loop and differ in the descriptor and in
 * how far they skip past a sequence that cannot be converted. Unconvertible input is replaced, not
 * reported; failing to open a descriptor throws.
 */
#include "AnsiCodec.h"

#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace {

constexpr const char* kCodePage = "WINDOWS-1251";

// One conversion descriptor per direction, opened on first use and reset before each call.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from))
    {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv cannot convert between UTF-8 and WINDOWS-1251");
    }
    ~Converter() { iconv_close(m_cd); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts `in`; an input sequence the target cannot hold becomes '?', and `skip` tells how
    // many input bytes that sequence spans.
    QByteArray convert(const QByteArray& in, int (*skip)(const char*, size_t)) const
    {
        // Returns the descriptor to its initial state, since it is reused and an earlier call may
        // have stopped midway.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        QByteArray out(in.size() * 4 + 4, Qt::Uninitialized);
        char* src = const_cast<char*>(in.constData());
        size_t srcLeft = static_cast<size_t>(in.size());
        char* dst = out.data();
        size_t dstLeft = static_cast<size_t>(out.size());
        while (srcLeft > 0) {
            if (iconv(m_cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1))
                break;
            // iconv leaves src at the offending sequence. EINVAL, a sequence cut off at the end,
            // is replaced like an invalid one.
            if (errno != EILSEQ && errno != EINVAL)
                break;
            const size_t n = std::min<size_t>(static_cast<size_t>(skip(src, srcLeft)), srcLeft);
            src += n;
            srcLeft -= n;
            *dst++ = '?';
            --dstLeft;
        }
        out.truncate(static_cast<int>(dst - out.data()));
        return out;
    }

private:
    iconv_t m_cd;
};

// Gives the whole length so that one character yields one '?': a lead byte of 0xE6 skips 3 bytes,
// not three times 1.
int utf8SequenceLength(const char* p, size_t)
{
    const auto lead = static_cast<unsigned char>(*p);
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

int oneByte(const char*, size_t) { return 1; }

} // namespace

namespace AnsiCodec {

QByteArray encode(const QString& text)
{
    static const Converter toAnsi(kCodePage, "UTF-8");
    return toAnsi.convert(text.toUtf8(), utf8SequenceLength);
}

QString decode(const QByteArray& bytes)
{
    static const Converter fromAnsi("UTF-8", kCodePage);
    return QString::fromUtf8(fromAnsi.convert(bytes, oneByte));
}

} // namespace AnsiCodec
