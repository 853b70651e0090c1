/*
 * Turns stored bytes into text fit to show, and renders the ten best as an HTML page and as JSON.
 * DisplayText decodes with NextCodePoint, drops controls, encodes again with AppendUtf8 and trims
 * spaces. Initial and ShownName build names on DisplayText. EscapeHtml and JsonString then make
 * the text safe for each format.
 */
#include "tools/score_server/ranking_page.h"

#include <cstdint>
#include <cstdio>

namespace score_server {

namespace {

const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// Encodes cp in one to four bytes by its range. For example, 0xE9 becomes 0xC3 0xA9. Inputs come
// from NextCodePoint, so they never exceed 0x10FFFF.
void AppendUtf8(uint32_t cp, std::string* out) {
  if (cp < 0x80) {
    *out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out += static_cast<char>(0xC0 | (cp >> 6));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out += static_cast<char>(0xE0 | (cp >> 12));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (cp >> 18));
    *out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The code point at bytes[*at], advancing *at; 0xFFFD for a byte that starts no valid
// sequence (overlong forms, surrogates and values past U+10FFFF included).
uint32_t NextCodePoint(const std::string& bytes, size_t* at) {
  const unsigned char lead = static_cast<unsigned char>(bytes[*at]);
  // Only the lead byte is consumed on any failure, so the bytes after a bad sequence are decoded
  // again on their own.
  ++*at;
  if (lead < 0x80) return lead;
  int extra;
  uint32_t cp;
  uint32_t min;
  // 0xC0 and 0xC1 could only start overlong two-byte forms, and leads above 0xF4 would pass
  // U+10FFFF, so all of these fall through to U+FFFD.
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1, cp = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2, cp = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3, cp = lead & 0x07, min = 0x10000;
  } else {
    return 0xFFFD;
  }
  size_t i = *at;
  for (int k = 0; k < extra; ++k, ++i) {
    if (i >= bytes.size()) return 0xFFFD;
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if ((c & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (c & 0x3F);
  }
  // min rejects overlong forms. For example, E0 80 80 builds cp 0, which is below 0x800, so it
  // gives U+FFFD.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
  *at = i;
  return cp;
}

// Covers C0 controls, DEL and C1 controls, so tabs and newlines are dropped as well.
bool IsControl(uint32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

std::string ShownName(const RankedScore& r) {
  std::string name = DisplayText(r.firstName);
  const std::string initial = Initial(r.lastName);
  // For example, "Ann" and "smith" give "Ann s.". An empty first name gives just "s.", with no
  // leading space.
  if (!initial.empty()) name += (name.empty() ? "" : " ") + initial + ".";
  return name;
}

}  // namespace

std::string DisplayText(const std::string& bytes) {
  std::string out;
  size_t at = 0;
  while (at < bytes.size()) {
    uint32_t cp = NextCodePoint(bytes, &at);
    // U+FFFD is not a control, so invalid bytes still leave a visible mark.
    if (IsControl(cp)) continue;
    if (cp == 0xFFFD) {
      out += kReplacement;
    } else {
      AppendUtf8(cp, &out);
    }
  }
  // Only ASCII spaces are trimmed, after controls are gone. A name made of nothing else returns
  // empty.
  size_t b = out.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return out.substr(b, out.find_last_not_of(' ') - b + 1);
}

std::string Initial(const std::string& bytes) {
  const std::string text = DisplayText(bytes);
  if (text.empty()) return "";
  size_t at = 0;
  // text is already valid UTF-8, so one step covers the whole first character. For example,
  // "Émile" yields the two bytes of "É".
  NextCodePoint(text, &at);
  return text.substr(0, at);
}

std::string EscapeHtml(const std::string& text) {
  std::string out;
  // Both quote kinds are escaped, so the output also fits inside attribute values.
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || c == '<' || c == '>' || c == '&') {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string RankingHtml(const std::vector<RankedScore>& best) {
  std::string html =
      "<!DOCTYPE html>\n"
      "<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>Chimebox: the ten best scores</title>\n"
      "<style>th, td { text-align: left; padding: 0.2em 0.8em; }"
      " tbody th { font-weight: normal; }</style>\n</head>\n<body>\n<main>\n"
      "<h1>The ten best scores</h1>\n";
  if (best.empty()) {
    html += "<p>No score has been sent yet.</p>\n";
  } else {
    html +=
        "<table>\n<caption>The ten best scores, best first</caption>\n"
        "<thead>\n<tr><th scope=\"col\">Place</th><th scope=\"col\">Name</th>"
        "<th scope=\"col\">Country</th><th scope=\"col\">Score</th></tr>\n</thead>\n<tbody>\n";
    for (const RankedScore& r : best) {
      std::string name = ShownName(r);
      // Shown when both name parts are empty after DisplayText.
      if (name.empty()) name = "(no name)";
      // Name and country are escaped. Place and score are integers and need no escaping.
      html += "<tr><td>" + std::to_string(r.place) + "</td><th scope=\"row\">" +
              EscapeHtml(name) + "</th><td>" + EscapeHtml(DisplayText(r.country)) + "</td><td>" +
              std::to_string(r.score) + "</td></tr>\n";
    }
    html += "</tbody>\n</table>\n";
  }
  // The link is relative, so it resolves to top10.json beside the page.
  html += "<p><a href=\"top10.json\">The same list as JSON</a></p>\n</main>\n</body>\n</html>\n";
  return html;
}

std::string RankingJson(const std::vector<RankedScore>& best) {
  std::string json = "{\"scores\":[";
  for (size_t i = 0; i < best.size(); ++i) {
    const RankedScore& r = best[i];
    if (i > 0) json += ",";
    // Unlike the HTML, the last initial has no trailing period, and the address is never written.
    json += "{\"place\":" + std::to_string(r.place) +
            ",\"first_name\":" + JsonString(DisplayText(r.firstName)) +
            ",\"last_initial\":" + JsonString(Initial(r.lastName)) +
            ",\"country\":" + JsonString(DisplayText(r.country)) +
            ",\"score\":" + std::to_string(r.score) + "}";
  }
  return json + "]}\n";
}

}  // namespace score_server
