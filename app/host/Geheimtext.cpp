/*
 * Holds the characters in one sodium_malloc block that doubles when full, so growth moves the text
 * and ends earlier views of it.
 */
#include "app/host/Geheimtext.h"

#include <sodium.h>

#include <cstring>

namespace zyklora::host {

Geheimtext::~Geheimtext() {
    sodium_free(daten_);  // wipes before it gives the pages back
}

void Geheimtext::anhaengen(char zeichen) {
    if (groesse_ == platz_) {
        if (sodium_init() < 0) return;
        // Capacities run 64, 128, 256: the 65th character copies the first 64 into a new block
        // before the old one is freed.
        const std::size_t neuerPlatz = platz_ == 0 ? 64 : 2 * platz_;
        auto* neu = static_cast<char*>(sodium_malloc(neuerPlatz));
        if (neu == nullptr) return;
        if (groesse_ > 0) std::memcpy(neu, daten_, groesse_);
        sodium_free(daten_);
        daten_ = neu;
        platz_ = neuerPlatz;
    }
    daten_[groesse_++] = zeichen;
}

void Geheimtext::letztesEntfernen() {
    if (groesse_ == 0) return;
    daten_[--groesse_] = '\0';
}

void Geheimtext::leeren() {
    // Wipes the whole capacity, not just groesse_, and keeps the block for the next text.
    if (daten_ != nullptr) sodium_memzero(daten_, platz_);
    groesse_ = 0;
}

}  // namespace zyklora::host
