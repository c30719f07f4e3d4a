#include "generator.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vorlix::bench {

namespace {

// splitmix64: small, fast, and the same sequence everywhere.
class Random {
public:
    explicit Random(quint64 seed) : state_(seed) {}

    quint64 next() {
        quint64 z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 <= result < n; n > 0. The bias of the modulo is far below anything a
    // benchmark could notice.
    qsizetype below(qsizetype n) { return qsizetype(next() % quint64(n)); }
    qsizetype between(qsizetype lo, qsizetype hi) { return lo + below(hi - lo + 1); }
    double unit() { return double(next() >> 11) * 0x1.0p-53; }
    bool chance(double p) { return unit() < p; }

private:
    quint64 state_;
};

// The most frequent words head the Zipf ranking, as they do in speech.
const char16_t* const kCommonWords[] = {
    u"the",     u"I",    u"you",  u"and",   u"to",     u"a",     u"it",    u"that",   u"of",
    u"is",      u"we",   u"in",   u"so",    u"yeah",   u"know",  u"like",  u"was",    u"what",
    u"they",    u"but",  u"have", u"just",  u"this",   u"for",   u"on",    u"not",    u"be",
    u"think",   u"with", u"do",   u"are",   u"okay",   u"there", u"right", u"well",   u"if",
    u"can",     u"yes",  u"no",   u"about", u"all",    u"one",   u"at",    u"he",     u"she",
    u"mean",    u"go",   u"get",  u"would", u"really", u"very",  u"some",  u"people", u"time",
    u"because", u"when", u"then", u"more",  u"going",  u"thing", u"out",   u"up",     u"had",
};

// Words with letters above U+007F, so that the collation meets them too.
const char16_t* const kAccentedWords[] = {
    u"café", u"naïve", u"façade", u"résumé", u"über",
    u"Zoë",  u"crème", u"déjà",   u"señor",  u"Ångström",
};

const char16_t* const kAnnotations[] = {
    u"[laughs]", u"[inaudible]", u"[crosstalk]", u"[pause]", u"[noise]", u"[coughs]", u"[unclear]",
};

// Made-up words are syllables (a consonant cluster and a vowel group) chosen
// by the digits of the word's number, with an optional final consonant.
// A syllable boundary is always where a consonant follows a vowel, so two
// numbers never spell the same word.
const char16_t* const kOnsets[] = {u"b",  u"c",  u"d",  u"f",  u"g",  u"h",  u"j",  u"k",
                                   u"l",  u"m",  u"n",  u"p",  u"r",  u"s",  u"t",  u"v",
                                   u"w",  u"br", u"ch", u"cl", u"dr", u"fl", u"gr", u"pl",
                                   u"pr", u"sh", u"sl", u"sp", u"st", u"th", u"tr", u"wh"};
const char16_t* const kNuclei[] = {u"a", u"e", u"i", u"o", u"u", u"ai", u"ea", u"oo", u"ou", u"y"};
const char16_t* const kCodas[] = {u"", u"n", u"s", u"t", u"r", u"ck", u"ng", u"l"};

template <typename T, size_t N>
constexpr qsizetype countOf(T (&)[N]) {
    return qsizetype(N);
}

QString madeUpWord(qsizetype number) {
    constexpr qsizetype syllables = countOf(kOnsets) * countOf(kNuclei);
    QString word;
    word.append(QStringView(kCodas[number % countOf(kCodas)]));
    number /= countOf(kCodas);
    // At least two syllables, so that none equals a common word.
    for (int k = 0; k < 2 || number > 0; ++k) {
        const qsizetype s = number % syllables;
        number /= syllables;
        word.prepend(QStringView(kNuclei[s % countOf(kNuclei)]));
        word.prepend(QStringView(kOnsets[s / countOf(kNuclei)]));
    }
    return word;
}

class Vocabulary {
public:
    // zipf: the exponent of the Zipf law, or 0 to draw every word alike.
    Vocabulary(qsizetype size, double zipf) {
        words_.reserve(size);
        for (const char16_t* w : kCommonWords) words_.append(QString::fromUtf16(w));
        for (qsizetype i = 0; words_.size() < size; ++i) words_.append(madeUpWord(i * 7919 + 13));
        if (zipf > 0) {
            cumulative_.reserve(size_t(size));
            double sum = 0;
            for (qsizetype r = 1; r <= size; ++r)
                cumulative_.push_back(sum += std::pow(double(r), -zipf));
            for (double& c : cumulative_) c /= sum;
        }
    }

    const QString& draw(Random& random) const {
        if (cumulative_.empty()) return words_[random.below(words_.size())];
        const double u = random.unit();
        const auto it = std::lower_bound(cumulative_.begin(), cumulative_.end(), u);
        return words_[std::min<qsizetype>(it - cumulative_.begin(), words_.size() - 1)];
    }

private:
    QStringList words_;
    std::vector<double> cumulative_;
};

QString typo(const QString& word, Random& random) {
    QString out = word;
    if (out.size() < 3) return out + out.back();
    const qsizetype i = random.below(out.size() - 1);
    switch (random.below(4)) {
        case 0:  // two letters swapped
            std::swap(out[i], out[i + 1]);
            break;
        case 1:  // a letter doubled
            out.insert(i, out[i]);
            break;
        case 2:  // a letter dropped
            out.remove(i, 1);
            break;
        default:  // a letter hit next to the right key
            out[i] = QChar(u'a' + char16_t(random.below(26)));
            break;
    }
    return out;
}

QString number(Random& random) {
    switch (random.below(4)) {
        case 0:
            return QString::number(random.between(1, 20));
        case 1:
            return QString::number(random.between(1950, 2030));
        case 2:
            return QString::number(random.between(1, 99)) + QLatin1Char('.') +
                   QString::number(random.below(10));
        default:
            return QString::number(random.between(100, 99999));
    }
}

// How a sentence ends, with the runs that the clean-up has to normalise.
QStringView sentenceEnd(Random& random) {
    const double u = random.unit();
    if (u < 0.55) return u".";
    if (u < 0.70) return u"?";
    if (u < 0.75) return u"!";
    if (u < 0.83) return u"..";
    if (u < 0.91) return u"...";
    if (u < 0.95) return u"?.";
    if (u < 0.97) return u"!.";
    if (u < 0.98) return u"....";
    if (u < 0.99) return u".?";
    return u"?'.";
}

class Writer {
public:
    Writer(const TranscriptSpec& spec, const Vocabulary& vocabulary)
        : random_(spec.seed * 0x2545F4914F6CDD1Dull + quint64(spec.shape)),
          vocabulary_(vocabulary) {}

    Random& random() { return random_; }

    QString speakerMarker(qsizetype speaker) const {
        return QStringLiteral("[Speaker: SP_") + QString::number(speaker) + QLatin1Char(']');
    }

    // A turn starts a little after the previous one ended and lasts a few
    // seconds.
    QString timeMarker(bool start) {
        time_ += start ? 0.1 + random_.unit() * 2 : 0.5 + random_.unit() * 8;
        const QString stamp = QString::number(time_, 'f', 2);
        return (start ? QStringLiteral("[StartTime: ") : QStringLiteral("[EndTime: ")) + stamp +
               QLatin1Char(']');
    }

    qsizetype nextSpeaker() {
        // A speaker often carries on in a new turn of their own.
        if (speaker_ < 0 || !random_.chance(0.15)) speaker_ = random_.below(kSpeakers);
        return speaker_;
    }

    // One word, as a speaker says it and a recogniser writes it down.
    void appendWord(QString& out, bool capital) {
        const double u = random_.unit();
        QString word;
        if (u < 0.02) {
            word = number(random_);
        } else if (u < 0.025) {
            word = QString::fromUtf16(kAccentedWords[random_.below(countOf(kAccentedWords))]);
        } else {
            word = vocabulary_.draw(random_);
            if (random_.chance(0.02)) word = typo(word, random_);
            const double v = random_.unit();
            if (v < 0.03) {
                static const char16_t* const endings[] = {u"'s", u"'re", u"n't", u"'ll", u"'ve"};
                word += QStringView(endings[random_.below(countOf(endings))]);
            } else if (v < 0.04) {
                word += QLatin1Char('-') + vocabulary_.draw(random_);
            } else if (v < 0.045) {
                word += QLatin1Char('/') + vocabulary_.draw(random_);
            } else if (v < 0.05) {
                word = QLatin1Char('"') + word + QLatin1Char('"');
            } else if (v < 0.052) {
                word = QLatin1Char('`') + word + QLatin1Char('\'');
            }
        }
        if (capital && !word.isEmpty()) word[0] = word[0].toUpper();
        out += word;
    }

    // A line of spoken text of about `words` words in one or more sentences.
    QString textLine(qsizetype words) {
        QString out;
        if (random_.chance(0.02)) out += QStringLiteral("  ");
        if (random_.chance(0.003)) out += QLatin1Char(',');
        qsizetype sentence = random_.between(4, 12);
        bool capital = true;
        for (qsizetype w = 0; w < words; ++w) {
            if (w > 0) out += random_.chance(0.01) ? QStringLiteral("  ") : QStringLiteral(" ");
            if (random_.chance(0.01)) {
                out += QStringView(kAnnotations[random_.below(countOf(kAnnotations))]);
                out += QLatin1Char(' ');
            }
            appendWord(out, capital);
            capital = false;
            if (--sentence == 0 || w + 1 == words) {
                out += sentenceEnd(random_);
                sentence = random_.between(4, 12);
                capital = true;
            } else if (random_.chance(0.07)) {
                out += QLatin1Char(',');
            } else if (random_.chance(0.02)) {
                out += QStringLiteral(" -");
            }
        }
        if (random_.chance(0.05)) {
            out += QLatin1Char(' ');
            out += QStringView(kAnnotations[random_.below(countOf(kAnnotations))]);
        }
        if (random_.chance(0.001)) out += QStringLiteral(" [inaudible");  // a "]" that was lost
        if (random_.chance(0.02)) out += QLatin1Char(' ');
        return out;
    }

    // One turn of the realistic layout, as lines.
    void appendTurn(QStringList& lines) {
        const qsizetype speaker = nextSpeaker();
        QString marker = speakerMarker(speaker);
        if (random_.chance(0.01)) marker.prepend(QStringLiteral("   "));
        lines.append(marker);
        if (random_.chance(0.03)) return;  // no text before the next speaker
        lines.append(timeMarker(true));
        const qsizetype textLines = random_.chance(0.7) ? 1 : random_.between(2, 3);
        for (qsizetype k = 0; k < textLines; ++k) {
            QString text = textLine(random_.between(3, 22));
            if (random_.chance(0.05)) {  // a change of speaker inside the line
                speaker_ = random_.below(kSpeakers);
                text += QLatin1Char(' ') + speakerMarker(speaker_) + QLatin1Char(' ') +
                        textLine(random_.between(2, 8));
            }
            lines.append(text);
        }
        lines.append(timeMarker(false));
        if (random_.chance(0.6)) lines.append(QString());
    }

    QString needleLine() {
        return textLine(5) + QLatin1Char(' ') + QString::fromUtf16(kNeedle) + QLatin1Char('.');
    }

private:
    static constexpr qsizetype kSpeakers = 6;
    Random random_;
    const Vocabulary& vocabulary_;
    double time_ = 0;
    qsizetype speaker_ = -1;
};

QStringList realisticLines(Writer& writer, qsizetype count) {
    QStringList lines;
    if (count <= 0) return lines;
    lines.reserve(count + 8);
    while (lines.size() < count - 1) writer.appendTurn(lines);
    lines.resize(count - 1);
    lines.append(writer.needleLine());
    return lines;
}

QStringList blankEveryOtherLines(Writer& writer, qsizetype count) {
    const QStringList text = realisticLines(writer, (count + 1) / 2);
    QStringList lines;
    lines.reserve(count);
    // Blank first, so that the needle line stays the last line.
    for (const QString& line : text) {
        if (lines.size() + 1 < count) {
            const double u = writer.random().unit();
            lines.append(u < 0.8   ? QString()
                         : u < 0.9 ? QStringLiteral("  ")
                                   : QStringLiteral("\t"));
        }
        lines.append(line);
    }
    return lines;
}

QStringList inlineMarkerLines(Writer& writer, qsizetype count) {
    QStringList lines;
    lines.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        QString line = writer.textLine(writer.random().between(2, 10)) + QLatin1Char(' ') +
                       writer.speakerMarker(writer.nextSpeaker());
        if (i + 1 == count)
            line += QLatin1Char(' ') + writer.needleLine();
        else if (!writer.random().chance(0.05))  // otherwise the marker ends the line
            line += QLatin1Char(' ') + writer.textLine(writer.random().between(2, 10));
        lines.append(line);
    }
    return lines;
}

// One line of about `bytes` UTF-8 bytes: turns of about 100 bytes, each a
// speaker marker, often time markers, some text, and in about one turn of
// five an annotation.
QString oneLine(Writer& writer, qsizetype bytes) {
    Random& random = writer.random();
    // It opens with a title, so the first marker follows text too and every
    // marker is split off.
    QString line = QStringLiteral("Transcript ") + QString::number(random.between(1, 999)) + u':';
    line.reserve(bytes + 200);
    qsizetype written = line.size();
    while (written < bytes) {
        const qsizetype before = line.size();
        line += QLatin1Char(' ');
        line += writer.speakerMarker(writer.nextSpeaker());
        const bool timed = random.chance(0.4);
        if (timed) line += QLatin1Char(' ') + writer.timeMarker(true);
        line += QLatin1Char(' ');
        QString text = writer.textLine(random.between(4, 12)).trimmed();
        if (random.chance(0.07)) {
            const qsizetype at = text.indexOf(QLatin1Char(' '));
            const QString note =
                QString::fromUtf16(kAnnotations[random.below(countOf(kAnnotations))]);
            text.insert(at < 0 ? text.size() : at, QLatin1Char(' ') + note);
        }
        line += text;
        if (timed) line += QLatin1Char(' ') + writer.timeMarker(false);
        // Nearly all of it is ASCII, so code units stand for bytes.
        written += line.size() - before;
    }
    line += QLatin1Char(' ') + writer.needleLine();
    return line;
}

}  // namespace

QString shapeName(Shape shape) {
    switch (shape) {
        case Shape::Realistic:
            return QStringLiteral("realistic");
        case Shape::OneLine:
            return QStringLiteral("one-line");
        case Shape::InlineMarkers:
            return QStringLiteral("inline-markers");
        case Shape::BlankEveryOther:
            return QStringLiteral("blank-every-other");
        case Shape::HugeVocabulary:
            return QStringLiteral("huge-vocabulary");
    }
    return QString();
}

QString generateTranscript(const TranscriptSpec& spec) {
    const bool huge = spec.shape == Shape::HugeVocabulary;
    const Vocabulary vocabulary(huge ? 500'000 : 30'000, huge ? 0.0 : 1.05);
    Writer writer(spec, vocabulary);
    switch (spec.shape) {
        case Shape::OneLine:
            return oneLine(writer, spec.size);
        case Shape::InlineMarkers:
            return inlineMarkerLines(writer, spec.size).join(QLatin1Char('\n'));
        case Shape::BlankEveryOther:
            return blankEveryOtherLines(writer, spec.size).join(QLatin1Char('\n'));
        case Shape::Realistic:
        case Shape::HugeVocabulary:
            break;
    }
    return realisticLines(writer, spec.size).join(QLatin1Char('\n'));
}

QByteArray generateTranscriptFile(const TranscriptSpec& spec) {
    return generateTranscript(spec).toUtf8();
}

}  // namespace vorlix::bench
