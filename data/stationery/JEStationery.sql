-- The template of a new Japanese-to-English user dictionary (JEStationery.jud2): one row per
-- entry in JEuser, whose twenty text columns mean what the entry's part of speech says, and
-- the time of the last change in JEtime ("0": never changed).
CREATE TABLE JEuser (
    pos TEXT, src TEXT, trn TEXT,
    str1 TEXT, str2 TEXT, str3 TEXT, str4 TEXT, str5 TEXT, str6 TEXT, str7 TEXT, str8 TEXT, str9 TEXT,
    str10 TEXT, str11 TEXT, str12 TEXT, str13 TEXT, str14 TEXT, str15 TEXT, str16 TEXT, str17 TEXT,
    UNIQUE(pos, src)
);
CREATE TABLE JEtime (lastUpdate TEXT);
INSERT INTO JEtime VALUES ('0');
