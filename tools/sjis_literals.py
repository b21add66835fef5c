#!/usr/bin/env python3
"""Writes src/common/sjis.h: every Shift_JIS text of the program as escaped bytes.

The program never converts encodings; its texts are kept here, in one table,
generated from their readable form below. Run after changing a text:
    python3 tools/sjis_literals.py > src/common/sjis.h
"""

TEXTS = [
    # Run control
    ("kBannerTitle", " 詰将棋データベース(N-ARCH)→白波形式 コンバータ\n"),
    ("kUsage", "使い方： RANZO32 DIA名 [出力名]\n"),
    ("kCannotRead", "が読めません。\a\n"),
    ("kCannotWrite", "が書けません。\a\n"),
    ("kWritten", "を出力しました。\n"),
    ("kConsoleFailed", "標準出力に書けません。\a\n"),
    ("kOutOfMemory", "メモリが足りません。\a\n"),
    ("kCannotAllocate", " MB を確保できません。\a\n"),
    ("kAllocateTimes", " × --hash "),
    # Record decoding
    ("kHandMismatch", "持駒の枚数が一致しません。("),
    ("kReadError", "読取りエラー\a\n"),
    ("kBadMoveCount", "***手数："),
    ("kMoveCountLabel", "手数："),
    # Problem file body
    ("kNumberLabel", "作品番号："),
    ("kTitleLabel", "作品名："),
    ("kAuthorLabel", "作者："),
    ("kMagazineLabel", "発表誌："),
    ("kDateLabel", "発表年月："),
    ("kYear", "年"),
    ("kMonth", "月"),
    ("kSourceLabel", "出典："),
    ("kMateSuffix", "手詰"),
    ("kCompletenessLabel", "完全性："),
    ("kClassificationLabel", "分類："),
    ("kRemarksLabel", "備考："),
    ("kDefenderHandLabel", "後手の持駒："),
    ("kAttackerHandLabel", "先手の持駒："),
    ("kNone", "なし"),
    ("kWideSpace", "　"),
    ("kEmptySquare", " ・"),
    ("kColumnHeader", "  ９ ８ ７ ６ ５ ４ ３ ２ １\n"),
    ("kComplete0", "完全"),
    ("kComplete1", "余早詰"),
    ("kComplete2", "不詰"),
    ("kComplete3", "不詰と余早詰"),
    ("kComplete4", "変化長"),
    ("kComplete5", "駒余り"),
    ("kClass1", "実戦型（11香型）"),
    ("kClass2", "実戦型（21桂型）"),
    ("kClass3", "実戦型（21桂11香型）"),
    # Solutions
    ("kNoSolution", "*手順なし\n"),
    ("kOutOfOrder", "手順の順序が違います。("),
    ("kLineTooLong", "手順の行が長すぎるので飛ばします。("),
    ("kPromotionAdded", " 成追加\n"),
    # Options and the solution check
    ("kOptionsHelp", "  --check     手順を局面に指して検査する（変換の結果は変わりません）\n"
                     "  --exact     指し手を局面から特定して、その手を表す棋譜で書く\n"
                     "  --standard  指し手を今の読み手が読む書き方で書く（２四、△、まで5手で詰み）\n"
                     "  --html      全問題を一枚のページにする（<出力名>.html、UTF-8）\n"
                     "  --format=ki2|kif|csa|jkf  問題ファイルの形式（ki2：これまでのKI2・BOD）\n"
                     "  --sfen-list 全問題の局面と手順をSFENで一つのファイル（出力名.sfen）に書く\n"
                     "  --encoding=utf-8  問題ファイル、ファイル名、画面をUTF-8で書く\n"
                     "  --writers N 問題ファイルを書くスレッドの数（1から4、既定はCPUが2個以下なら2、ほかは3）\n"
                     "  --solve     全問題を解いて完全性を判定する（変換の結果は変わりません）\n"
                     "  --jobs N    --solveで解くスレッドの数（既定は1、ファイルもこのスレッドが書く）\n"
                     "  --hash MB   --solveの置換表の大きさ（一スレッドあたり、既定は256）\n"
                     "  --nodes N   --solveで一問に探す局面数の上限（既定は10000000、超えると判定不能）\n"
                     "  --quiet     端末に進み具合の行を出さない\n"
                     "  --version   版を表示する\n"
                     "  --help      この説明を表示する\n"
                     "  --          オプションの終わり（この後は名前として読む）\n"
                     "値は --jobs 4 とも --jobs=4 とも書けます。オプションはDIA名の前に置きます。\n"),
    ("kUnknownOption", "不明なオプションです："),
    ("kOptionIs", " は "),
    ("kOptionFrom", " から "),
    ("kOptionUpTo", " までです："),
    ("kOptionOneOf", " のどれかです："),
    ("kOptionNoValue", " に値がありません。\a\n"),
    ("kOptionAfterName", "オプションはDIA名の前に置きます："),
    ("kHelpHint", "オプションの説明は ranzo32 --help で表示します。\n"),
    ("kUnsoundCheck", "検査結果：正しくない問題 "),
    ("kUnsoundSolve", "解図結果：完全でない問題 "),
    ("kMoreProblems", "（ほか"),
    ("kMoreProblemsEnd", "題）"),
    ("kProgressProblems", "問題 "),
    ("kProgressRate", "題/秒  経過 "),
    ("kProgressLeft", "  残り "),
    ("kCheckPrefix", "検査 "),
    ("kExactPrefix", "指し手 "),
    ("kExactUnresolved", "：指し手が特定できません（この問題のこの行から先は変換のまま書きます）\n"),
    ("kCheckColon", "："),
    ("kCheckSound", "正しい手順です（"),
    ("kCheckMovesMate", "手詰）"),
    ("kCheckMoveNumber", "手目"),
    ("kCheckNoMove", "：指せない手です"),
    ("kCheckAmbiguous", "：手が一つに決まりません"),
    ("kCheckUnreadable", "：読めない指し手です"),
    ("kCheckNotCheck", "：王手になっていません"),
    ("kCheckNotMate", "手で終わり、詰んでいません"),
    ("kCheckLengthA", "手で詰みますが、手数は"),
    ("kCheckLengthB", "手です"),
    ("kCheckClosingA", "手で詰みますが、終わりの行の手数は"),
    ("kCheckBadPosition", "局面が正しくありません"),
    ("kSetupExtraKing", "（玉が二枚以上あります）"),
    ("kSetupCellWithoutPiece", "（駒でない升目があります）"),
    ("kSetupNegativeHand", "（持駒の数が負です）"),
    ("kSetupNoDefenderKing", "（玉方の玉がありません）"),
    ("kSetupLineBreak", "（文字欄に改行があります）"),
    ("kSetupDefenderInCheck", "（玉方に王手がかかっています）"),
    ("kCheckImplicit", "（成・不成を補った手："),
    ("kCheckKi2Differs", "（変換した手が手順と違います："),
    ("kCheckOpen", "（"),
    ("kCheckClose", "）"),
    ("kCheckComma", "、"),
    ("kCheckSummary", "検査結果：正しい手順 "),
    ("kCheckSummaryNoMove", "、指せない手 "),
    ("kCheckSummaryAmbiguous", "、決まらない手 "),
    ("kCheckSummaryUnreadable", "、読めない手 "),
    ("kCheckSummaryNotCheck", "、王手でない手 "),
    ("kCheckSummaryNotMate", "、詰んでいない "),
    ("kCheckSummaryLength", "、手数違い "),
    ("kCheckSummaryClosingCount", "、終わりの行の手数違い "),
    ("kCheckSummaryBadPosition", "、局面の誤り "),
    ("kCheckSummaryKi2", "、変換の警告 "),
    ("kNothingJudged", "手順の行のある問題がありません。\a\n"),
    ("kCheckProblems", "題"),
    # --solve
    ("kSolvePrefix", "解図 "),
    ("kSolveAlsoMates", "でも詰む"),
    ("kSolveEarly", "で早く詰む"),
    ("kSolveShorter", "記録より早く詰む"),
    ("kSolveLonger", "で長く逃れる"),
    ("kSolveLongerThanRecord", "記録より長く逃れる"),
    ("kSolveEscapes", "で逃れる"),
    ("kSolveLeft", "が余る"),
    ("kSolveUndecided", "判定できません（探索の上限に達しました）"),
    ("kSolveRecord", "　記録："),
    ("kSolveRecordLength", "　記録の手数："),
    ("kSolveDepartsA", "　手順が"),
    ("kSolveDepartsB", "手目から違います"),
    ("kSolvePlain", "　合駒をすべて数えると"),
    ("kSolvePlainUnknown", "　合駒をすべて数えた手数は不明"),
    ("kSolveBadPosition", "：局面が正しくないので解きません"),
    ("kSolveSideLine", "変化別詰："),
    ("kSolveSwap", "　手順前後："),
    ("kSolveSummary", "解図結果："),
    ("kSolveSummaryUndecided", "判定不能 "),
    ("kSolveSummaryBadPosition", "局面の誤り "),
    ("kSolveSummaryDiffers", "記録と違う "),
    # Move text words
    ("kTurnAttacker", "▲"),
    ("kTurnDefender", "▽"),
    ("kTurnDefenderStandard", "△"),
    ("kPromotedLanceOld", "杏"),
    ("kPromotedKnightOld", "圭"),
    ("kPromotedSilverOld", "全"),
    ("kPromotedLance", "成香"),
    ("kPromotedKnight", "成桂"),
    ("kPromotedSilver", "成銀"),
    ("kMateIn", "手詰"),
    ("kMovesIn", "手で"),
    ("kMovesUnit", "手"),
    ("kHundred", "百"),
    ("kMateWord", "詰み"),
    ("kNoMate", "不詰"),
    ("kSame", "同"),
    ("kPromote", "成"),
    ("kOldNoPromote", "生"),
    ("kNoPromote", "不成"),
    ("kUpNoPromote", "上不成"),
    ("kBackNoPromote", "引不成"),
    ("kNoPromoteUp", "不成上"),
    ("kNoPromoteBack", "不成引"),
    ("kOldNoPromoteUp", "生上"),
    ("kOldNoPromoteBack", "生引"),
    ("kOldNoPromoteDown", "生下"),
    ("kOldDrop", "合"),
    ("kDrop", "打"),
    ("kOldBack", "下"),
    ("kBack", "引"),
    ("kForward", "行"),
    ("kUp", "上"),
    ("kKnight", "桂"),
    ("kRook", "飛"),
    ("kBishop", "角"),
    ("kPawn", "歩"),
    ("kLance", "香"),
    ("kMa", "ま"),
    ("kMate", "詰"),
    ("kEscape", "逃れ"),
    ("kBrinkmate", "必至"),
    ("kEscapeBelow", "以下逃れ"),
    ("kUntil", "まで"),
    ("kBelow", "以下"),
    ("kEndingEscapeBelow", "\n*以下逃れ\n"),
    ("kEndingNoMate", "まで不詰\n"),
    ("kEndingMate", "\nまで詰\n"),
    # Move notation read by the rules engine
    ("kKingOther", "王"),
    ("kDragonOther", "竜"),
    ("kSideways", "寄"),
    ("kRight", "右"),
    ("kLeft", "左"),
    ("kStraight", "直"),
    # Formats and encodings
    ("kKifMovesHeader", "手数----指手---------消費時間--\n"),
    ("kFormatUnresolved", "：指し手が特定できません（この問題の手順はここまでです）"),
    ("kFormatOnlyKi2", "--check、--exact、--standard は --format=ki2 でだけ使えます\n"),
    ("kEncodingPrefix", "文字コード "),
    ("kEncodingInvalid", "にShift_JISでないバイトがあります（U+FFFDで書きます）\n"),
    ("kSolutionField", "手順"),
    ("kFileNameField", "ファイル名"),
]

TABLES = [
    ("kPieceNames", ["　", "歩", "香", "桂", "銀", "金", "角", "飛",
                     "玉", "と", "杏", "圭", "全", "金", "馬", "龍"]),
    ("kKanjiNumerals", ["零", "一", "二", "三", "四", "五", "六", "七", "八", "九", "十"]),
    ("kWideDigits", ["０", "１", "２", "３", "４", "５", "６", "７", "８", "９"]),
]


def escaped(text):
    data = text.encode("cp932")
    body = "".join("\\x%02X" % b for b in data)
    return '{"%s", %d}' % (body, len(data))


def shown(text):
    return text.replace("\n", "\\n").replace("\a", "\\a")


def main():
    print("// Generated by tools/sjis_literals.py: the program's Shift_JIS texts as bytes.")
    print("#pragma once\n")
    print("#include <string_view>\n")
    print("// One text a line, as generated.\n// clang-format off")
    print("namespace ranzo::sjis {\n")
    for name, text in TEXTS:
        print("inline constexpr std::string_view %s%s;  // %s" % (name, escaped(text), shown(text)))
    for name, items in TABLES:
        print("\ninline constexpr std::string_view %s[] = {" % name)
        for item in items:
            print("    std::string_view%s,  // %s" % (escaped(item), item))
        print("};")
    print("\n}  // namespace ranzo::sjis")
    print("// clang-format on")


if __name__ == "__main__":
    main()
