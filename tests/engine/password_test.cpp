/*
 * Tests the screen-saver password store: setting, checking, verifying and changing a password,
 * which is kept as a hash file in the data folder under kDir. The fixture replaces the password
 * dialog with a handler that logs each request and answers from the `answers` queue, and replaces
 * the message box with one that logs each text. A request with the queue empty returns nullopt,
 * which the tests treat as a cancel. TearDown puts both previous handlers back before the
 * temporary data folder goes away.
 */
#include "engine/password.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>

#include "tests/support/qt_app.h"
#include "tests/support/temp_drive.h"

namespace mv {
namespace {

// The program folder handed to every password call. The hash file ends up under Data("").
constexpr const char* kDir = "C:\\Marovinta";

class Password : public testing::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    // The data folder is made first so the hash file can be written.
    std::filesystem::create_directories(Data(""));
    // Each request is logged as (kind, ask_old) and answered with the front of the queue, which is
    // then dropped.
    old_ =
        SetPasswordDialogHandler([this](PasswordDialog kind, bool ask_old) -> std::optional<PasswordChange> {
          asked.push_back({kind, ask_old});
          if (answers.empty()) return std::nullopt;
          PasswordChange a = answers.front();
          answers.erase(answers.begin());
          return a;
        });
    // Every message box text is logged and answered with OK.
    old_msg_ = tk::SetMsgBoxHandler([this](const tk::MsgBoxCall& call) {
      messages.push_back(call.text);
      return tk::vbOK;
    });
  }
  void TearDown() override {
    SetPasswordDialogHandler(std::move(old_));
    tk::SetMsgBoxHandler(std::move(old_msg_));
    DataFolderTest::TearDown();
  }

  std::vector<std::pair<PasswordDialog, bool>> asked;
  std::vector<PasswordChange> answers;
  std::vector<std::string> messages;

 private:
  PasswordDialogHandler old_;
  tk::MsgBoxHandler old_msg_;
};

TEST_F(Password, KeepsOnlyASaltedHashReadableByTheOwner) {
  EXPECT_FALSE(HasScreenSavePassword(kDir));
  // With no password set, any entry passes.
  EXPECT_TRUE(CheckScreenSavePassword(kDir, "anything"));  // none set

  ASSERT_TRUE(SetScreenSavePassword(kDir, "パスワード1"));
  const std::string first = Slurp(Data("Marovinta_Pwd.dat"));
  // The stored file does not contain the password's text.
  EXPECT_EQ(first.find("パスワード"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(stat(Data("Marovinta_Pwd.dat").c_str(), &st), 0);
  // The hash file must have permission bits 0600, owner read and write only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(CheckScreenSavePassword(kDir, "パスワード1"));
  EXPECT_FALSE(CheckScreenSavePassword(kDir, "パスワード2"));
  EXPECT_FALSE(CheckScreenSavePassword(kDir, ""));

  // The same password again gets a new salt.
  ASSERT_TRUE(SetScreenSavePassword(kDir, "パスワード1"));
  EXPECT_NE(Slurp(Data("Marovinta_Pwd.dat")), first);

  // Setting an empty password removes the stored one.
  ASSERT_TRUE(SetScreenSavePassword(kDir, ""));
  EXPECT_FALSE(HasScreenSavePassword(kDir));
}

TEST_F(Password, DamagedHashFileRefuses) {
  // An empty file, plain text, and a hash-like line with a broken body must all refuse every
  // entry, including their own text.
  for (const char* bytes : {"", "plain text\n", "$6$xx$broken\n"}) {
    Put(Data("Marovinta_Pwd.dat"), bytes);
    EXPECT_FALSE(CheckScreenSavePassword(kDir, "")) << bytes;
    EXPECT_FALSE(CheckScreenSavePassword(kDir, "plain text")) << bytes;
    EXPECT_FALSE(VerifyScreenSavePassword(kDir, 0)) << bytes;
  }
}

TEST_F(Password, ChangeDialogAsksAgainUntilTheEntriesAgree) {
  ASSERT_TRUE(SetScreenSavePassword(kDir, "old"));
  // Each answer is {old, new, confirm}. The first has a wrong old password, the second a
  // mismatched confirm, and each of those shows one message and asks again. The third succeeds, so
  // the dialog is asked for three times.
  answers = {{"wrong", "new", "new"}, {"old", "new", "neu"}, {"old", "new", "new"}};
  ChangeScreenSavePassword(kDir, 0);
  EXPECT_EQ(asked.size(), 3u);
  EXPECT_TRUE(asked[0].second);  // the old password is asked while one is set
  EXPECT_EQ(messages, (std::vector<std::string>{"古いパスワードが正しくありません。",
                                                "新しいパスワードと確認入力が一致しません。"}));
  EXPECT_TRUE(CheckScreenSavePassword(kDir, "new"));

  // Cancelling changes nothing.
  asked.clear();
  // The queue is empty now, so the single request is cancelled.
  ChangeScreenSavePassword(kDir, 0);
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_TRUE(CheckScreenSavePassword(kDir, "new"));
}

TEST_F(Password, VerifyAsksOnlyWhenOneIsSet) {
  // With no password set, Verify passes without asking.
  EXPECT_TRUE(VerifyScreenSavePassword(kDir, 0));
  EXPECT_TRUE(asked.empty());

  ASSERT_TRUE(SetScreenSavePassword(kDir, "open sesame"));
  // Each Verify asks once: a match passes, a mismatch fails, and an empty queue cancels.
  answers = {{"open sesame", "", ""}, {"close sesame", "", ""}};
  EXPECT_TRUE(VerifyScreenSavePassword(kDir, 0));
  EXPECT_FALSE(VerifyScreenSavePassword(kDir, 0));
  EXPECT_FALSE(VerifyScreenSavePassword(kDir, 0));  // cancelled
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].first, PasswordDialog::Verify);
}

TEST_F(Password, RealChangeDialogTakesWhatIsTyped) {
  // The handler is cleared, so the password dialog comes up as a real modal QDialog.
  SetPasswordDialogHandler({});
  int fields = 0;
  // Runs once the modal dialog's event loop starts. It counts the line edits, checks each masks
  // its input, types the same text into all of them and accepts.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    const QList<QLineEdit*> edits = dialog->findChildren<QLineEdit*>();
    fields = static_cast<int>(edits.size());
    for (QLineEdit* e : edits) {
      EXPECT_EQ(e->echoMode(), QLineEdit::Password);
      e->setText(QString::fromUtf8("合言葉"));
    }
    dialog->accept();
  });
  ChangeScreenSavePassword(kDir, 0);
  // With no password stored, the dialog has no old-password field.
  EXPECT_EQ(fields, 2);  // no old password yet: new and confirm
  EXPECT_TRUE(CheckScreenSavePassword(kDir, "合言葉"));
}

}  // namespace
}  // namespace mv
