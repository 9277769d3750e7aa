object BrokenForm: TBrokenForm
  Caption = 'Broken'
  object Fine: TButton
    Left = 0
    Top = 0
    Width = 60
    Height = 25
    Caption = 'Fine'
  end
  object Nowhere1: TNowhere
    Left = 0
    Top = 30
    Width = 60
    Height = 25
  end
end
