#!/usr/bin/env python3
"""Writes the sample provider bundle beside this file.

The bundle is committed as generated; run this again after changing the tables
below (python3 examples/device/generate.py) and commit both.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

COLUMNS = ["COUNTRY", "REGION", "CITY", "AREA_CODE", "PHONE_NUMBER", "POP", "SCRIPT", "PREFIX",
           "SUFFIX", "DOW", "TIME_START", "TIME_END", "USAGE_START", "USAGE_END", "PRICE",
           "MAX_SPEED", "ISDN", "PAP", "CHAP", "STATIC_DNS", "DNS_IP", "QOS", "SUPPORT_PHONE",
           "SUPPORT_MESG", "ALL_CITY", "SORT_ORDER", "MEDIA", "BILL_CODE"]

# Countries of the phonebook: code, TAPI country code, name, all-city placement,
# support number, price text, the region table and the cities.
# A city is (region, name, area code, [number suffixes...]) and the numbers are
# built per country below.
US_CITIES = [
    ("MA", "Boston", "617", 5), ("MA", "Cambridge", "617", 2), ("MA", "Somerville", "617", 1),
    ("MA", "Worcester", "508", 2), ("MA", "Springfield", "413", 2),
    ("NY", "New York", "212", 6), ("NY", "Brooklyn", "718", 3), ("NY", "Queens", "718", 2),
    ("NY", "Buffalo", "716", 2), ("NY", "Albany", "518", 2),
    ("CA", "San Francisco", "415", 4), ("CA", "San Jose", "408", 3), ("CA", "Santa Clara", "408", 2),
    ("CA", "Los Angeles", "213", 4), ("CA", "Pasadena", "626", 2), ("CA", "San Diego", "619", 3),
    ("CA", "Sacramento", "916", 2), ("CA", "Fresno", "559", 2), ("CA", "Oakland", "510", 2),
    ("IL", "Chicago", "312", 4), ("IL", "Evanston", "847", 2), ("IL", "Springfield", "217", 2),
    ("TX", "Houston", "713", 4), ("TX", "Dallas", "214", 3), ("TX", "Austin", "512", 3),
    ("TX", "San Antonio", "210", 2), ("TX", "Fort Worth", "817", 2),
    ("WA", "Seattle", "206", 4), ("WA", "Bellevue", "425", 2), ("WA", "Redmond", "425", 2),
    ("WA", "Spokane", "509", 2),
    ("FL", "Miami", "305", 3), ("FL", "Orlando", "407", 2), ("FL", "Tampa", "813", 2),
    ("GA", "Atlanta", "404", 3), ("GA", "Savannah", "912", 1),
    ("DC", "Washington", "202", 3),
    ("CO", "Denver", "303", 3), ("CO", "Boulder", "303", 2),
    ("AZ", "Phoenix", "602", 3), ("AZ", "Tucson", "520", 2),
    ("OR", "Portland", "503", 3), ("OR", "Eugene", "541", 1),
    ("ME", "Portland", "207", 2),
    ("PA", "Philadelphia", "215", 3), ("PA", "Pittsburgh", "412", 2),
    ("MI", "Detroit", "313", 3), ("MI", "Ann Arbor", "734", 2),
    ("MN", "Minneapolis", "612", 3), ("MN", "Saint Paul", "651", 2),
    ("NC", "Raleigh", "919", 2), ("NC", "Charlotte", "704", 2),
    ("NV", "Las Vegas", "702", 2), ("UT", "Salt Lake City", "801", 2),
    ("OH", "Columbus", "614", 2), ("OH", "Cleveland", "216", 2),
    ("NJ", "Newark", "973", 2), ("NJ", "Jersey City", "201", 2), ("MO", "St. Louis", "314", 2),
    ("MO", "Kansas City", "816", 2), ("TN", "Nashville", "615", 2), ("LA", "New Orleans", "504", 2),
    ("WI", "Milwaukee", "414", 2), ("IN", "Indianapolis", "317", 2), ("MD", "Baltimore", "410", 2),
]
US_STATES = {
    "MA": "Massachusetts", "NY": "New York", "CA": "California", "IL": "Illinois", "TX": "Texas",
    "WA": "Washington", "FL": "Florida", "GA": "Georgia", "DC": "District of Columbia",
    "CO": "Colorado", "AZ": "Arizona", "OR": "Oregon", "ME": "Maine", "PA": "Pennsylvania",
    "MI": "Michigan", "MN": "Minnesota", "NC": "North Carolina", "NV": "Nevada", "UT": "Utah",
    "OH": "Ohio", "NJ": "New Jersey", "MO": "Missouri", "TN": "Tennessee", "LA": "Louisiana",
    "WI": "Wisconsin", "IN": "Indiana", "MD": "Maryland",
    # Listed for completeness; the phonebook has no access point there yet.
    "AK": "Alaska", "HI": "Hawaii", "VT": "Vermont",
}

CA_CITIES = [
    ("ON", "Toronto", "416", 7), ("ON", "Ottawa", "613", 4), ("ON", "Mississauga", "905", 2),
    ("ON", "Hamilton", "905", 2), ("QC", "Montreal", "514", 7), ("QC", "Quebec", "418", 3),
    ("BC", "Vancouver", "604", 5), ("BC", "Victoria", "250", 2), ("AB", "Calgary", "403", 4),
    ("AB", "Edmonton", "780", 3), ("MB", "Winnipeg", "204", 2), ("NS", "Halifax", "902", 2),
]
CA_PROVINCES = {"ON": "Ontario", "QC": "Quebec", "BC": "British Columbia", "AB": "Alberta",
                "MB": "Manitoba", "NS": "Nova Scotia"}

GB_CITIES = [
    ("GB-ENG", "London", "20", 10), ("GB-ENG", "Manchester", "161", 4), ("GB-ENG", "Birmingham", "121", 4),
    ("GB-ENG", "Leeds", "113", 3), ("GB-ENG", "Bristol", "117", 3), ("GB-ENG", "Cambridge", "1223", 2),
    ("GB-SCT", "Edinburgh", "131", 4), ("GB-SCT", "Glasgow", "141", 4),
    ("GB-WLS", "Cardiff", "29", 3), ("GB-NIR", "Belfast", "28", 3),
]
GB_REGIONS = {"GB-ENG": ("England", "ENG"), "GB-SCT": ("Scotland", "SCT"),
              "GB-WLS": ("Wales", "WLS"), "GB-NIR": ("Northern Ireland", "NIR")}

DE_CITIES = [
    ("DE-BE", "Berlin", "30", 8), ("DE-HH", "Hamburg", "40", 5), ("DE-BY", "München", "89", 7),
    ("DE-BY", "Nürnberg", "911", 3), ("DE-HE", "Frankfurt am Main", "69", 5),
    ("DE-NW", "Köln", "221", 4), ("DE-NW", "Düsseldorf", "211", 4), ("DE-NW", "Dortmund", "231", 2),
    ("DE-BW", "Stuttgart", "711", 4), ("DE-SN", "Dresden", "351", 2), ("DE-SN", "Leipzig", "341", 2),
]
DE_REGIONS = {"DE-BE": ("Berlin", "BE"), "DE-HH": ("Hamburg", "HH"), "DE-BY": ("Bayern", "BY"),
              "DE-HE": ("Hessen", "HE"), "DE-NW": ("Nordrhein-Westfalen", "NW"),
              "DE-BW": ("Baden-Württemberg", "BW"), "DE-SN": ("Sachsen", "SN")}

FR_CITIES = [
    ("FR-IDF", "Paris", "1", 10), ("FR-IDF", "La Défense", "1", 2), ("FR-ARA", "Lyon", "4", 4),
    ("FR-ARA", "Grenoble", "4", 2), ("FR-PAC", "Marseille", "4", 4), ("FR-PAC", "Nice", "4", 3),
    ("FR-OCC", "Toulouse", "5", 4), ("FR-NAQ", "Bordeaux", "5", 3), ("FR-HDF", "Lille", "3", 3),
]
FR_REGIONS = {"FR-IDF": ("Île-de-France", "IDF"), "FR-ARA": ("Auvergne-Rhône-Alpes", "ARA"),
              "FR-PAC": ("Provence-Alpes-Côte d'Azur", "PAC"), "FR-OCC": ("Occitanie", "OCC"),
              "FR-NAQ": ("Nouvelle-Aquitaine", "NAQ"), "FR-HDF": ("Hauts-de-France", "HDF")}

JP_CITIES = [
    ("JP-13", "Tokyo", "3", 10), ("JP-13", "Tokyo PHS", "70", 3), ("JP-14", "Yokohama", "45", 4),
    ("JP-27", "Osaka", "6", 6), ("JP-27", "Osaka PHS", "70", 2), ("JP-26", "Kyoto", "75", 3),
    ("JP-23", "Nagoya", "52", 4), ("JP-01", "Sapporo", "11", 3), ("JP-40", "Fukuoka", "92", 3),
]
JP_REGIONS = {"JP-13": ("Tokyo-to", "13"), "JP-14": ("Kanagawa", "14"), "JP-27": ("Osaka-fu", "27"),
              "JP-26": ("Kyoto-fu", "26"), "JP-23": ("Aichi", "23"), "JP-01": ("Hokkaido", "01"),
              "JP-40": ("Fukuoka", "40")}

AU_CITIES = [
    ("AU-NSW", "Sydney", "2", 8), ("AU-NSW", "Newcastle", "2", 2), ("AU-VIC", "Melbourne", "3", 8),
    ("AU-QLD", "Brisbane", "7", 5), ("AU-QLD", "Gold Coast", "7", 2), ("AU-WA", "Perth", "8", 4),
    ("AU-SA", "Adelaide", "8", 3), ("AU-ACT", "Canberra", "2", 3), ("AU-TAS", "Hobart", "3", 2),
]
AU_REGIONS = {"AU-NSW": ("New South Wales", "NSW"), "AU-VIC": ("Victoria", "VIC"),
              "AU-QLD": ("Queensland", "QLD"), "AU-WA": ("Western Australia", "WA"),
              "AU-SA": ("South Australia", "SA"), "AU-ACT": ("Australian Capital Territory", "ACT"),
              "AU-TAS": ("Tasmania", "TAS")}

# A country that has no TAPI country code of its own.
XK_CITIES = [("", "Prishtina", "38", 4), ("", "Prizren", "29", 2), ("", "Peja", "39", 2)]

DNS_STATIC = "192.0.2.53"


def us_number(area, n):
    # 555-0100 to 555-0199 are the numbers kept free for fiction in this zone.
    return "5550%03d" % (100 + n)


class Book:
    def __init__(self):
        self.rows = []
        self.counters = {}

    def next_index(self, key):
        n = self.counters.get(key, 0)
        self.counters[key] = n + 1
        return n

    def next_pop(self, country):
        return "%s%04d" % (country, 1001 + self.next_index(("POP", country)))

    def add(self, **f):
        row = {c: "" for c in COLUMNS}
        row.update({"DOW": "1234567", "TIME_START": "0", "TIME_END": "2400", "USAGE_START": "0",
                    "USAGE_END": "0", "PAP": "1", "CHAP": "1", "STATIC_DNS": "0", "QOS": "0",
                    "ALL_CITY": "0", "MEDIA": "MODEM", "ISDN": "0", "MAX_SPEED": "56000"})
        row.update({k: str(v) for k, v in f.items()})
        self.rows.append(row)


def fill(book, country, cities, numberer, support, mesg, price, bill):
    for region, city, area, count in cities:
        for i in range(count):
            n = book.next_index((country, area))
            pop = book.next_pop(country)
            isdn = (i % 4 == 3) and "PHS" not in city
            row = dict(COUNTRY=country, REGION=region, CITY=city, AREA_CODE=area,
                       PHONE_NUMBER=numberer(area, n), POP=pop, SUPPORT_PHONE=support,
                       SUPPORT_MESG=mesg, PRICE=price, BILL_CODE=bill, SORT_ORDER=i + 1)
            if isdn:
                row.update(MEDIA="ISDN", ISDN=1, MAX_SPEED=64000)
            elif i % 3 == 1:
                row.update(MAX_SPEED=33600)
            book.add(**row)


def build_book():
    b = Book()
    # The numbers of Boston, MA are the demonstration numbers of emulator.ini.
    boston = ["5550100", "5550101", "5550102", "5550103", "5550104", "5550105"]
    mesg_us = "Roaming help desk, 24 hours, 7 days"
    for i, phone in enumerate(boston):
        b.add(COUNTRY="US", REGION="MA", CITY="Boston", AREA_CODE="617", PHONE_NUMBER=phone,
              POP=b.next_pop("US"), SUPPORT_PHONE="800 555 0199", SUPPORT_MESG=mesg_us,
              PRICE="0.00", BILL_CODE="NA1", SORT_ORDER=i + 1,
              SCRIPT="pppmenu.scp" if i == 5 else "")
    b.counters[("US", "617")] = len(boston)
    rest = [c for c in US_CITIES if c[1] != "Boston"]
    fill(b, "US", rest, us_number, "800 555 0199", mesg_us, "0.00", "NA1")
    # SORT_ORDER ties: two numbers of one city with the same order.
    for row in b.rows:
        if row["CITY"] == "Chicago" and row["SORT_ORDER"] in ("3", "4"):
            row["SORT_ORDER"] = "3"
    # Numbers that serve every city of the country.
    for i, (area, phone) in enumerate([("800", "5550142"), ("888", "5550177"), ("877", "5550123")]):
        b.add(COUNTRY="US", REGION="", CITY="All cities", AREA_CODE=area, PHONE_NUMBER=phone,
              POP="US9%03d" % (i + 1), SUPPORT_PHONE="800 555 0199", SUPPORT_MESG=mesg_us,
              PRICE="0.10", BILL_CODE="NA8", ALL_CITY=1, SORT_ORDER=i + 1)
    # A few access points of the provider's own network carry their DNS server.
    for row in b.rows:
        if row["CITY"] in ("Seattle", "Denver") and row["SORT_ORDER"] == "1":
            row.update(STATIC_DNS="1", DNS_IP=DNS_STATIC)
        if row["CITY"] in ("Austin",):
            row.update(SCRIPT="login.scp")

    fill(b, "CA", CA_CITIES, us_number, "800 555 0199", "Roaming help desk, 24 hours", "0.00", "NA2")
    b.add(COUNTRY="CA", REGION="", CITY="All cities", AREA_CODE="888", PHONE_NUMBER="5550166",
          POP="CA9001", SUPPORT_PHONE="800 555 0199", SUPPORT_MESG="Roaming help desk, 24 hours",
          PRICE="0.10", BILL_CODE="NA8", ALL_CITY=1, SORT_ORDER=1)

    def gb_number(area, n):
        return {"20": "7946%04d" % n, "161": "496%04d" % n, "121": "496%04d" % n, "113": "496%04d" % n,
                "117": "496%04d" % n, "1223": "96%04d" % n, "131": "496%04d" % n, "141": "496%04d" % n,
                "29": "2018%04d" % n, "28": "9649%04d" % n}[area]
    fill(b, "GB", GB_CITIES, gb_number, "20 7946 0999", "Support desk, Mon-Fri 8-20", "0.02", "EU1")
    b.add(COUNTRY="GB", REGION="", CITY="All cities", AREA_CODE="845", PHONE_NUMBER="4640100",
          POP="GB9001", SUPPORT_PHONE="20 7946 0999", SUPPORT_MESG="Support desk, Mon-Fri 8-20",
          PRICE="0.05", BILL_CODE="EU8", ALL_CITY=1, SORT_ORDER=1)

    def de_number(area, n):
        return ("5550%03d" if len(area) <= 2 else "555%03d") % (100 + n)
    fill(b, "DE", DE_CITIES, de_number, "69 5550999", "Hotline, Mo-Fr 8-18 Uhr", "0,03", "EU2")
    b.add(COUNTRY="DE", REGION="", CITY="Alle Städte", AREA_CODE="1805", PHONE_NUMBER="555100",
          POP="DE9001", SUPPORT_PHONE="69 5550999", SUPPORT_MESG="Hotline, Mo-Fr 8-18 Uhr",
          PRICE="0,12", BILL_CODE="EU8", ALL_CITY=1, SORT_ORDER=1)

    def fr_number(area, n):
        return "99%06d" % (100 + n)
    fill(b, "FR", FR_CITIES, fr_number, "1 99 00 09 99", "Assistance, lun-ven 9h-18h", "0,04", "EU3")

    def jp_number(area, n):
        if area == "70":
            return "5550%04d" % (1000 + n)
        return ("5550%04d" if len(area) == 1 else "555%04d") % (1000 + n)
    fill(b, "JP", JP_CITIES, jp_number, "3 5550 9999", "Support, weekdays 9-17 JST", "0.05", "AP1")

    def au_number(area, n):
        return "5550%04d" % (100 + n)
    fill(b, "AU", AU_CITIES, au_number, "2 5550 9999", "Help desk, 7 days, 8am-10pm", "0.04", "AP2")
    b.add(COUNTRY="AU", REGION="", CITY="All cities", AREA_CODE="13", PHONE_NUMBER="5501",
          POP="AU9001", SUPPORT_PHONE="2 5550 9999", SUPPORT_MESG="Help desk, 7 days, 8am-10pm",
          PRICE="0.25", BILL_CODE="AP8", ALL_CITY=1, SORT_ORDER=1)

    def xk_number(area, n):
        return "55%04d" % (100 + n)
    fill(b, "XK", XK_CITIES, xk_number, "38 550999", "Support, Mon-Fri 9-17", "0.09", "EU9")
    return b


def quote(v):
    if "," in v or '"' in v:
        return '"' + v.replace('"', '""') + '"'
    return v


def write(name, text):
    with open(os.path.join(HERE, name), "w", encoding="utf-8", newline="") as f:
        f.write(text)


def write_phonebook(book):
    lines = ["#VER 2006.11.20 build 4117",
             "# Access points of the roaming network. Columns below; the file is",
             "# replaced whole by the phonebook synchronisation.",
             "#HDR " + ",".join(COLUMNS)]
    country = None
    for row in book.rows:
        if row["COUNTRY"] != country:
            country = row["COUNTRY"]
            lines.append("")
            lines.append("# --- %s ---" % country)
        lines.append(",".join(quote(row[c]) for c in COLUMNS))
    write("cepbook.txt", "\r\n".join(lines) + "\r\n")


def write_regions():
    lines = ["# country code, region code, name, region key"]
    for code, name in US_STATES.items():
        lines.append("US,%s,%s,%s" % (code, name, code))
    for code, name in CA_PROVINCES.items():
        lines.append("CA,%s,%s,%s" % (code, name, code))
    for table, country in ((GB_REGIONS, "GB"), (DE_REGIONS, "DE"), (FR_REGIONS, "FR"),
                           (JP_REGIONS, "JP"), (AU_REGIONS, "AU")):
        for code, (name, key) in table.items():
            lines.append("%s,%s,%s,%s" % (country, code, quote(name), key))
    write("ceregion.txt", "\r\n".join(lines) + "\r\n")


# code, TAPI country code, name, all-city placement
COUNTRIES = [
    ("US", 1, "United States", -1), ("CA", 2, "Canada", -1), ("GB", 44, "United Kingdom", 1),
    ("DE", 49, "Germany", 1), ("FR", 33, "France", 0), ("JP", 81, "Japan", 0),
    ("AU", 61, "Australia", -1), ("XK", 0, "Kosovo", 0),
    # Countries without access points: offered only as the dialing location's country.
    ("MX", 52, "Mexico", 0), ("IT", 39, "Italy", 0), ("ES", 34, "Spain", 0), ("NL", 31, "Netherlands", 0),
    ("CH", 41, "Switzerland", 0), ("SE", 46, "Sweden", 0), ("IE", 353, "Ireland", 0),
    ("NZ", 64, "New Zealand", 0), ("SG", 65, "Singapore", 0), ("HK", 852, "Hong Kong", 0),
    ("PR", 121, "Puerto Rico", 0),
]

# name, TAPI country code, calling code, same area, long distance, international, all-city
DIAL_RULES = [
    ("United States", 1, 1, "FG", "1FG", "011EFG", "1FG"),
    ("Canada", 2, 1, "FG", "1FG", "011EFG", "1FG"),
    ("Puerto Rico", 121, 1, "FG", "1FG", "011EFG", "1FG"),
    ("United Kingdom", 44, 44, "G", "0FG", "00EFG", "0FG"),
    ("Germany", 49, 49, "G", "0FG", "00EFG", "0FG"),
    ("France", 33, 33, "0FG", "0FG", "00EFG", "0FG"),
    ("Japan", 81, 81, "G", "0FG", "010EFG", "0FG"),
    ("Australia", 61, 61, "G", "0FG", "0011EFG", "FG"),
    ("Mexico", 52, 52, "G", "01FG", "00EFG", "01FG"),
    ("Italy", 39, 39, "0FG", "0FG", "00EFG", "0FG"),
    ("Spain", 34, 34, "FG", "FG", "00EFG", "FG"),
    ("Netherlands", 31, 31, "G", "0FG", "00EFG", "0FG"),
    ("Switzerland", 41, 41, "0FG", "0FG", "00EFG", "0FG"),
    ("Sweden", 46, 46, "G", "0FG", "00EFG", "0FG"),
    ("Ireland", 353, 353, "G", "0FG", "00EFG", "0FG"),
    ("New Zealand", 64, 64, "G", "0FG", "00EFG", "0FG"),
    ("Singapore", 65, 65, "G", "G", "001EFG", "G"),
    ("Hong Kong", 852, 852, "G", "G", "001EFG", "G"),
    # The rules for the countries without a TAPI country code of their own.
    ("Kosovo (no TAPI code)", 0, 383, "G", "0FG", "00EFG", "0FG"),
]

# Areas whose own calls need more than the country's same-area pattern.
AREA_RULES = [
    ("US", "713", "1FG"), ("US", "214", "1FG"), ("US", "817", "1FG"), ("US", "512", "FG"),
    ("US", "404", "1FG"), ("US", "305", "1FG"), ("US", "617", "FG"), ("US", "212", "FG"),
    ("CA", "416", "FG"), ("CA", "905", "FG"), ("CA", "514", "FG"),
    ("GB", "20", "G"), ("DE", "30", "G"), ("JP", "70", "0FG"),
]


def write_countries():
    lines = ["# code, TAPI country code, name, all-city placement (-1 first, 1 last), remark"]
    for code, tapi, name, placement in COUNTRIES:
        remark = "no TAPI country code" if tapi == 0 else ""
        lines.append("%s,%d,%s,%d,%s" % (code, tapi, quote(name), placement, remark))
    write("cecountry.txt", "\r\n".join(lines) + "\r\n")

    lines = ["# name, TAPI country code, calling code, same area, long distance, international, all cities",
             "# E calling code, F area code, G number; every other character is dialled as it is"]
    for r in DIAL_RULES:
        lines.append("%s,%d,%d,%s,%s,%s,%s" % ((quote(r[0]),) + r[1:]))
    write("cedr_country.txt", "\r\n".join(lines) + "\r\n")

    lines = ["# country code, area code, same-area pattern for a caller in that area"]
    for r in AREA_RULES:
        lines.append("%s,%s,%s" % r)
    write("cedr_areacode.txt", "\r\n".join(lines) + "\r\n")


if __name__ == "__main__":
    book = build_book()
    write_phonebook(book)
    write_regions()
    write_countries()
    print("%d access points in %d countries" % (len(book.rows), len({r["COUNTRY"] for r in book.rows})))
