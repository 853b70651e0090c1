// The public ranking: the ten best as an accessible HTML page and as JSON. Names and
// countries arrive as any bytes at all; they are shown as text, never as markup.
#pragma once

#include <string>
#include <vector>

#include "tools/score_server/score_store.h"

namespace score_server {

// Stored bytes as text fit to show: invalid UTF-8 becomes U+FFFD, control characters
// (a carriage return left by the game, a decoded %00) are dropped, blanks trimmed.
std::string DisplayText(const std::string& bytes);
// The first character of DisplayText(bytes), whole even when it takes several bytes.
std::string Initial(const std::string& bytes);

std::string EscapeHtml(const std::string& text);
// A JSON string with its quotes; '<', '>' and '&' escaped too, so that it is safe inside HTML.
std::string JsonString(const std::string& text);

// Place, first name, initial of the last name, country and score; never the address.
std::string RankingHtml(const std::vector<RankedScore>& best);
std::string RankingJson(const std::vector<RankedScore>& best);

}  // namespace score_server
