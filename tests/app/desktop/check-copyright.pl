#!/usr/bin/perl
# SPDX-License-Identifier: MIT
# check-copyright.pl <copyright>: checks a copyright file in Debian's machine-readable format: the
# Format header, a Copyright in every Files paragraph, and the terms of every licence it names.
use strict;
use warnings;
use Dpkg::Control::Hash;

my $format = 'https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/';
open(my $fh, '<', $ARGV[0]) or die "$ARGV[0]: $!\n";
my @paragraphs;
while (1) {
    my $paragraph = Dpkg::Control::Hash->new();
    last unless $paragraph->parse($fh, $ARGV[0]);
    push @paragraphs, $paragraph;
}
my $header = shift @paragraphs;
die "no Format header\n" unless ($header->{Format} // '') eq $format;

my @files = grep { exists $_->{Files} } @paragraphs;
# A stand-alone License paragraph: the short name, then the terms on the lines below it.
my %terms = map { $_->{License} =~ /^(\S+)\n/ ? ($1 => 1) : () } grep { !exists $_->{Files} } @paragraphs;
for my $paragraph (@files) {
    my ($files, $licence) = ($paragraph->{Files}, $paragraph->{License} // '');
    die "Files: $files names no Copyright\n" unless $paragraph->{Copyright};
    die "Files: $files names the licence '$licence', whose terms are missing\n" unless $terms{$licence};
}
print 'copyright: ', join(', ', map { "$_->{Files}: $_->{License}" } @files), "\n";
