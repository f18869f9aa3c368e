// Deleting components: each child leaves its owner's and its parent's list,
// and a whole teardown costs one comparison per child, however many siblings.

#include <gtest/gtest.h>

#include "ChildList.h"
#include "Form.h"
#include "StdCtrls.h"

namespace {

struct TCounted {
  int Id;
  static inline long Comparisons = 0;
  bool operator==(const TCounted& Other) const {
    ++Comparisons;
    return Id == Other.Id;
  }
};

std::vector<int> Ids(const std::vector<TCounted>& List) {
  std::vector<int> Out;
  for (const TCounted& C : List) Out.push_back(C.Id);
  return Out;
}

// Notes, as it goes, whether it was the last of its owner's and its parent's children.
class TScratch : public TButton {
public:
  explicit TScratch(TComponent* Owner, std::vector<bool>& ALastWhenDeleted)
      : TButton(Owner), LastWhenDeleted(ALastWhenDeleted) {}
  ~TScratch() override {
    LastWhenDeleted.push_back(Owner()->Components().back() == this &&
                              (!Parent() || Parent()->Controls().back() == this));
  }

private:
  std::vector<bool>& LastWhenDeleted;
};

}  // namespace

TEST(Teardown, RemovingChildrenLastFirstTakesOneComparisonEach) {
  constexpr int N = 1000;
  std::vector<TCounted> List;
  for (int I = 0; I < N; ++I) List.push_back({I});
  TCounted::Comparisons = 0;
  for (int I = N - 1; I >= 0; --I) RemoveChild(List, TCounted{I});
  EXPECT_TRUE(List.empty());
  EXPECT_EQ(TCounted::Comparisons, N);
}

TEST(Teardown, RemovingAChildInTheMiddleKeepsTheOthersInOrder) {
  std::vector<TCounted> List{{1}, {2}, {3}, {4}};
  RemoveChild(List, TCounted{2});
  EXPECT_EQ(Ids(List), (std::vector<int>{1, 3, 4}));
  RemoveChild(List, TCounted{9});
  EXPECT_EQ(Ids(List), (std::vector<int>{1, 3, 4}));
}

// With the test above, this makes a form's teardown linear: each child it
// deletes is the last in both of its lists, so it is found at the first look.
TEST(Teardown, AFormDeletesEachChildWhileItIsLastInBothLists) {
  std::vector<bool> LastWhenDeleted;
  auto* Form = new TForm(nullptr);
  auto Add = [&](TControl* Parent) {
    auto* C = new TScratch(Form, LastWhenDeleted);
    C->SetParent(Parent);
    return C;
  };
  // In the order a description makes them: a control, then what it holds.
  for (int I = 0; I < 3; ++I) {
    TControl* Outer = Add(Form);
    for (int J = 0; J < 3; ++J) Add(Add(Outer));
  }
  delete Form;
  EXPECT_EQ(LastWhenDeleted, std::vector<bool>(21, true));
}

TEST(Teardown, DeletingOneChildUnlinksItFromItsOwnerAndItsParent) {
  TForm Owner(nullptr), Parent(nullptr);
  std::vector<TButton*> Buttons;
  for (int I = 0; I < 5; ++I) {
    Buttons.push_back(new TButton(&Owner));
    Buttons.back()->SetParent(&Parent);
  }
  delete Buttons[2];
  const std::vector<TComponent*> Owned{Buttons[0], Buttons[1], Buttons[3], Buttons[4]};
  const std::vector<TControl*> Placed{Buttons[0], Buttons[1], Buttons[3], Buttons[4]};
  EXPECT_EQ(Owner.Components(), Owned);
  EXPECT_EQ(Parent.Controls(), Placed);

  // A parent deleted before its children leaves them without one.
  auto* Middle = new TButton(&Owner);
  Middle->SetParent(&Parent);
  Buttons[0]->SetParent(Middle);
  Buttons[1]->SetParent(Middle);
  delete Middle;
  EXPECT_EQ(Buttons[0]->Parent(), nullptr);
  EXPECT_EQ(Buttons[1]->Parent(), nullptr);
  EXPECT_EQ(Parent.Controls(), (std::vector<TControl*>{Buttons[3], Buttons[4]}));
}
