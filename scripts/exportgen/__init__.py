"""The export table (src/exports.tsv) and what is made from it: one parser, many backends."""
